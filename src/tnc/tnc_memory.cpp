// The TNC's parameters across runs: read from its store at power-on and at RESTART, and
// written back whenever a command leaves them other than the store holds them (and once
// more when the TNC goes). A store that is missing, unreadable or holds lines the TNC does
// not understand gives the factory defaults for what it cannot give, and one line at the
// sign-on says so.
#include "tnc/parameter_text.h"
#include "tnc/tnc.h"

namespace tnc {

void Tnc::LoadParameters() {
  if (!config_.memory) return;
  memoryNotice_.clear();
  params_.SetFactoryDefaults();
  const std::string& name = config_.memory->Name();
  switch (config_.memory->Load(storedText_)) {
    case ParameterStore::Loaded::kNone:
      memoryNotice_ = name + " not found: TNC-2 defaults";
      return;
    case ParameterStore::Loaded::kUnreadable:
      memoryNotice_ = name + " not readable: TNC-2 defaults";
      return;
    case ParameterStore::Loaded::kText:
      break;
  }
  const ParameterTextReading reading = ReadParameterText(storedText_, params_);
  if (reading.badLines == 1) {
    memoryNotice_ = name + " line " + std::to_string(reading.firstBadLine) +
                    " not understood: TNC-2 default kept";
  } else if (reading.badLines > 1) {
    memoryNotice_ = name + " line " + std::to_string(reading.firstBadLine) + " and " +
                    std::to_string(reading.badLines - 1) +
                    " more not understood: TNC-2 defaults kept";
  } else if (reading.linesTaken == 0) {
    memoryNotice_ = name + " holds no parameters: TNC-2 defaults";
  }
}

void Tnc::KeepParameters() {
  if (!config_.memory) return;
  std::string text = FormatParameterText(params_);
  if (text == storedText_) return;
  if (config_.memory->Save(text)) {
    storedText_ = std::move(text);
    keepFailed_ = false;
    return;
  }
  if (!keepFailed_) Async(-1, "*** " + config_.memory->Name() + " not written\r");
  keepFailed_ = true;
}

}  // namespace tnc
