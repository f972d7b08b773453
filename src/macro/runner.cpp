// ALT-M: asks for a macro file and carries its lines out one after the other, from the
// first to the last or to the first line in error, then shows "END:". WAITFOR: reads the
// received data itself, logging it, until the awaited text has come within one line or a
// key is waiting.
#include "macro/runner.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/link_end.h"
#include "core/number_text.h"
#include "core/remote_scanner.h"
#include "core/settings.h"
#include "core/words.h"
#include "link/serial.h"
#include "macro/keywords.h"
#include "ops/binary/binary_files.h"
#include "ops/file_send.h"
#include "ops/log_file.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "screen/input.h"

namespace macro {

namespace {

constexpr uint32_t kOpenFailurePauseMs = 1000;
constexpr int64_t kLongestDelayMs = 32767;
constexpr size_t kShortestLogName = 3;
constexpr char kCommentMark = '!';
// The receive window of WAITFOR: is emptied after this many characters without a CR.
constexpr size_t kReceiveWindowChars = 254;
constexpr uint16_t kFoundToneHz = 1500;
constexpr uint16_t kFoundToneMs = 200;

// The state of one run; it lives only while RunMacro runs.
struct MacroRun {
  // Counted wide, so that an error beyond line 32767 still names its true line.
  int32_t LineNumber = 1;
  bool MacroStop = false;
  bool ReadFailed = false;
  core::Text Line;
  core::Text Keyword;
  core::Text ArgumentText;
  uint16_t Lookup = kNoMatch;
};
MacroRun CurrentRun;

// Cuts the comment, splits the line into keyword and argument, and looks the keyword up
// (which sends a control-character word at once).
void PrepareLine(const std::string& raw) {
  CurrentRun.Line = core::Text(raw);
  size_t comment = CurrentRun.Line.View().find(kCommentMark);
  if (comment != std::string_view::npos) CurrentRun.Line.Truncate(comment);
  CurrentRun.ArgumentText = CurrentRun.Line;
  core::NextWord(CurrentRun.ArgumentText, CurrentRun.Keyword);
  CurrentRun.Lookup = LookupKeyword(CurrentRun.Keyword);
}

// The first word of the argument, for the statements that take one.
core::Text NextArgumentWord() {
  core::Text argument = CurrentRun.ArgumentText;
  core::NextWord(argument, CurrentRun.Keyword);
  return CurrentRun.Keyword;
}

void ChooseLogName() {
  core::Text name = NextArgumentWord();
  if (name.Length() < kShortestLogName) return;
  core::LogNameGiven = true;
  core::Settings.LogName = name;
}

// A number outside 0..32767 is held to that range; anything that is no number pauses not.
void Pause() {
  int64_t ms = 0;
  if (!core::ParseNumber(NextArgumentWord().View(), ms)) return;
  pc::Delay(static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, kLongestDelayMs)));
}

void ReportLineInError() {
  pc::WriteLn();
  pc::WriteChar(ascii::kBel);
  pc::WriteText("### Fehler in Zeile:");
  pc::WriteNumber(CurrentRun.LineNumber);
  pc::WriteText(" ->");
  pc::WriteText(CurrentRun.Keyword.View());
  pc::WriteText("<");
  pc::WriteLn();
  CurrentRun.MacroStop = true;
}

void ExecuteMacroLine() {
  switch (CurrentRun.Lookup) {
    case kSend:
      output::SendLine(CurrentRun.ArgumentText);
      break;
    case kBreak:
      serial::SendBreak(serial::kBreakMs);
      break;
    case kBell:
      pc::WriteChar(ascii::kBel);
      pc::WriteLn();
      break;
    case kLog:
      ChooseLogName();
      break;
    case kLogOn:
      if (!core::LogOn) {
        core::LogNameGiven = true;
        ops::ToggleLog();
      }
      break;
    case kLogOff:
      if (core::LogOn) {
        core::LogNameGiven = false;
        ops::ToggleLog();
      }
      break;
    case kPrompt:
      pc::WriteText(" >");
      pc::WriteText(CurrentRun.ArgumentText.View());
      pc::WriteLn();
      break;
    case kTransmit:
      // The run goes on after the file, also when its link ended; not when the program
      // is to end.
      if (ops::SendFile(NextArgumentWord(), ops::TransferStart::kMacro) ==
          ops::TransferEnd::kProgramEnd) {
        CurrentRun.MacroStop = true;
      }
      break;
    case kSendBin:
      ops::SendBinaryFile(NextArgumentWord(), ops::BinaryProtocol::kBin,
                          ops::HeldOutput::kByKeyCommand);
      break;
    case kSendYapp:
      ops::SendBinaryFile(NextArgumentWord(), ops::BinaryProtocol::kYapp,
                          ops::HeldOutput::kByKeyCommand);
      break;
    case kWaitFor:
      WaitForText(CurrentRun.ArgumentText);
      break;
    case kCarriageReturn:
      output::SendReturn();
      break;
    case kDelay:
      Pause();
      break;
    case kNoWord:
    case kControlSent:
      break;
    default:  // no keyword, and IF:, THEN:, ELSE:, which have no statement
      ReportLineInError();
      break;
  }
}

// A macro file that cannot be read any further: the error is shown and the file closed;
// the run ends, and the caller ends the program.
void ReportReadError(pc::DosFile& file, int error) {
  pc::WriteNumber(error);
  pc::WriteText("Fehler - mit DateIFormat");
  pc::DosClose(file);
  CurrentRun.ReadFailed = true;
}

// Whether the file holds no further line. The test reads ahead, and a read that fails
// there ends the run as a failed line does, rather than passing for the file's end.
bool MacroFileEnded(pc::DosFile& file) {
  uint8_t next = 0;
  int error = pc::DosPeekChar(file, next);
  if (error != pc::kDosOk) {
    ReportReadError(file, error);
    return true;
  }
  return pc::DosEof(file);
}

}  // namespace

bool RunMacro() {
  CurrentRun = MacroRun();
  pc::WriteLn();
  pc::WriteText("Program: [ ");
  pc::WriteText(core::MacroFileName.View());
  pc::WriteText(" ]:");
  screen::InputLine(core::MacroFileName, static_cast<uint8_t>(pc::WhereX()));

  pc::DosFile file;
  int error = pc::DosReset(file, core::MacroFileName.View());
  if (error != pc::kDosOk) {
    pc::WriteNumber(error);
    pc::WriteText(
        "MAKRO nicht zu \x94"
        "ffnen");
    pc::Delay(kOpenFailurePauseMs);
    return true;
  }

  // The host's request to quit ends the run before the next line, so that the terminal loop
  // can end the program in order.
  while (!CurrentRun.MacroStop && !pc::HostQuitRequested() && !MacroFileEnded(file)) {
    std::string raw;
    error = pc::DosReadLine(file, raw);
    if (error != pc::kDosOk) {
      ReportReadError(file, error);
      break;
    }
    PrepareLine(raw);
    ExecuteMacroLine();
    ++CurrentRun.LineNumber;
  }

  if (CurrentRun.ReadFailed) return false;
  pc::WriteLn();
  pc::WriteText("END:");
  pc::WriteLn();
  if (pc::DosClose(file) != pc::kDosOk) {
    pc::WriteText("Fehler mit makro-Datei");
    pc::WriteLn();
  }
  return true;
}

void WaitForText(core::Text text) {
  core::Text window;  // what came since the last CR, at most kReceiveWindowChars
  bool found = false;
  output::SendChar(ascii::kXon);
  for (;;) {
    // Every waiting byte is taken before Found is looked at, so the bytes that follow the
    // awaited text in the same burst are consumed and logged too.
    while (serial::RxCount() > 0) {
      uint8_t b = serial::ReadByte();
      core::NoteReceivedFromTnc(b);  // the streams and lines the TNC shows, for transfers
      if (core::LogOn) ops::LogWriteByte(b);
      core::NoteDroppedByte(b);  // not scanned, but a line end still ends a standing request
      window += static_cast<char>(b);
      if (window.View().find(text.View()) != std::string_view::npos) found = true;
      if (b == ascii::kCr || window.Length() >= kReceiveWindowChars) window = "";
    }
    if (core::LogOn) ops::LogBurstEnded();
    // The key is only looked at, not read: it ends this wait and every later one of the
    // run, and the terminal loop takes it afterwards.
    if (found || pc::KeyPressed() || pc::HostQuitRequested()) break;
  }
  if (found) output::Tone(kFoundToneHz, kFoundToneMs);
  output::SendChar(ascii::kXoff);
}

}  // namespace macro
