// The parameter file on the host.
#include "tnc/parameter_store.h"

#include "platform/host_file.h"

namespace tnc {
namespace {

// The text is about forty short lines; anything much larger is no such file.
constexpr size_t kMaxFileBytes = 16 * 1024;

}  // namespace

ParameterStore::Loaded ParameterFileStore::Load(std::string& text) {
  switch (pc::ReadHostFile(path_, kMaxFileBytes, text)) {
    case pc::HostFileRead::kRead:
      return Loaded::kText;
    case pc::HostFileRead::kMissing:
      return Loaded::kNone;
    case pc::HostFileRead::kFailed:
      break;
  }
  return Loaded::kUnreadable;
}

bool ParameterFileStore::Save(std::string_view text) {
  return pc::ReplaceHostFile(path_, text);
}

std::shared_ptr<ParameterStore> StationParameterFile(int com) {
  if (com < 1) return nullptr;
  return std::make_shared<ParameterFileStore>("TNC-COM" + std::to_string(com) + ".TXT");
}

}  // namespace tnc
