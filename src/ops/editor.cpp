// ALT-E and ALT-I: the operator's own editor (EditorPath) on a file named at a prompt, or
// on the log file. The terminal screen is saved around the editor and brought back after
// it; the log is closed while the editor has it and opened again afterwards.
#include "ops/editor.h"

#include <string>
#include <string_view>

#include "core/settings.h"
#include "ops/log_file.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/input.h"
#include "screen/popup.h"

namespace ops {

namespace {

constexpr std::string_view kEditorFailed = "Fehler mit dem Editor / falscher Pfad / Name ?:";

// The file name as the editor's argument: a name that begins as an option would (a "-"
// or a "+", which runs a command in vi) goes as "./name", the same file.
std::string FileArgument(std::string_view name) {
  if (name.empty() || (name[0] != '-' && name[0] != '+')) return std::string(name);
  return "./" + std::string(name);
}

// Runs the editor with the file name as its one argument. The editor is started without a
// shell and without a search path, so a typed name is only ever a name.
void RunEditor(const core::Text& fileName) {
  screen::SaveScreen();
  pc::ExecResult result =
      pc::DosExec(core::Settings.EditorPath.View(), FileArgument(fileName.View()));
  screen::RestoreScreen();
  if (result.dosError != pc::kDosOk || result.exitCode != 0) {
    pc::WriteText(kEditorFailed);
    pc::WriteText(core::Settings.EditorPath.View());
    pc::WriteLn();
  }
}

}  // namespace

void EditFile() {
  pc::WriteText(core::Settings.EditorPath.View());
  pc::WriteText(": [ ");
  pc::WriteText(core::EditFileName.View());
  pc::WriteText(" ]: ");
  screen::InputLine(core::EditFileName, static_cast<uint8_t>(pc::WhereX()));
  RunEditor(core::EditFileName);
}

void EditLog() {
  const bool logWasOpen = core::LogOn;
  // Closing writes out every logged byte, so that the editor sees them all.
  if (logWasOpen) ToggleLog();
  RunEditor(core::Settings.LogDir + core::Settings.LogName);
  if (logWasOpen) {
    core::LogNameGiven = true;
    ToggleLog();
    core::LogNameGiven = false;
  }
}

}  // namespace ops
