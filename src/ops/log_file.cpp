// The log file: ALT-L opens LogDir + LogName for appending (or creates it) and closes it
// again; while it is open every received byte is written to it unchanged. The bytes are
// buffered, and the buffer goes to the file when a receive burst has ended or bytes have
// waited about a second, so that a crash or a closed terminal loses at most a moment.
// A write that fails closes the log with a message and the terminal goes on.
#include "ops/log_file.h"

#include <algorithm>
#include <string_view>

#include "ascii/control_chars.h"
#include "core/settings.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/input.h"
#include "status/status_line.h"

namespace ops {

namespace {

constexpr uint64_t kMaxUnflushedUs = 1'000'000;  // oldest buffered byte waits at most this
constexpr uint64_t kBurstGapUs = 100'000;        // this long without a byte ends a burst
constexpr std::string_view kLogErrorMessage = "Fehler mit LOG-Datei ";

pc::DosFile logFile;
bool haveUnflushed = false;
uint64_t firstUnflushedUs = 0;
uint64_t lastByteUs = 0;

// The log closes itself after a failed write; LogNameGiven goes with it as at any close.
// The status line shows the log OFF at once, and the output goes on where it was.
void CloseAfterFailure() {
  pc::DosClose(logFile);
  haveUnflushed = false;
  core::LogOn = false;
  core::LogNameGiven = false;
  pc::WriteText(kLogErrorMessage);
  pc::WriteLn();
  status::RedrawStatusLineInPlace();
}

void OpenLog() {
  core::LogOn = true;
  pc::WriteLn();
  if (!core::LogNameGiven) {
    pc::WriteText("Letzte Logdatei  [ ");
    pc::WriteText(core::Settings.LogDir.View());
    pc::WriteText(core::Settings.LogName.View());
    pc::WriteText(" ]:");
    screen::InputLine(core::Settings.LogName, static_cast<uint8_t>(pc::WhereX()));
  }
  core::Text path = core::Settings.LogDir + core::Settings.LogName;
  haveUnflushed = false;
  int appendError = pc::DosAppend(logFile, path.View());
  if (appendError == pc::kDosOk) return;
  // Only a missing file is created new: one that exists but cannot be appended to is
  // never emptied.
  if (appendError == pc::kDosFileNotFound && pc::DosRewrite(logFile, path.View()) == pc::kDosOk) {
    return;
  }
  pc::WriteChar(ascii::kBel);
  pc::WriteLn();
  pc::WriteText("LOG-Datei nicht vorhanden und kann nicht erstellt werden");
  pc::WriteLn();
  core::LogOn = false;
  core::LogNameGiven = false;
}

void CloseLog() {
  core::LogOn = false;
  core::LogNameGiven = false;
  pc::WriteLn();
  haveUnflushed = false;
  if (pc::DosClose(logFile) != pc::kDosOk) {
    pc::WriteText(kLogErrorMessage);
  } else {
    pc::WriteText("Logdatei geschlossen");
  }
  pc::WriteLn();
}

}  // namespace

void ToggleLog() {
  if (core::LogOn) {
    CloseLog();
  } else {
    OpenLog();
  }
  int column = pc::WhereX();
  int row = pc::WhereY();
  status::DrawStatusLine();
  output::TerminalWindow();
  pc::GotoXY(column, row);
}

void LogWriteByte(uint8_t b) {
  if (!logFile.DosFileIsOpen()) return;
  if (pc::DosWriteChar(logFile, b) != pc::kDosOk) {
    CloseAfterFailure();
    return;
  }
  lastByteUs = pc::NowUs();
  if (!haveUnflushed) firstUnflushedUs = lastByteUs;
  haveUnflushed = true;
}

void LogBurstEnded() {
  if (!haveUnflushed || !logFile.DosFileIsOpen()) return;
  uint64_t nowUs = pc::NowUs();
  if (nowUs - lastByteUs < kBurstGapUs && nowUs - firstUnflushedUs < kMaxUnflushedUs) {
    pc::WakeAt(std::min(lastByteUs + kBurstGapUs, firstUnflushedUs + kMaxUnflushedUs));
    return;
  }
  haveUnflushed = false;
  if (pc::DosFlush(logFile) != pc::kDosOk) CloseAfterFailure();
}

void LogNote(std::string_view line) {
  if (!core::LogOn) return;
  for (char c : line) LogWriteByte(static_cast<uint8_t>(c));
  LogWriteByte(ascii::kCr);
  LogWriteByte(ascii::kLf);
}

}  // namespace ops
