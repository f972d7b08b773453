// KORVIAN.DEF: the Settings record as eighteen commented lines of CP437 text (CR LF),
// written whole at the stop and read over the defaults at start. Numbers are read by the
// program's number syntax after skipping blanks and line ends; once a read has failed,
// every later field gets its empty value (0, character 26, empty text), as a file that
// ends early gives them.
#include "config/settings_file.h"

#include <string>
#include <string_view>

#include "core/control_chars.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "core/words.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/video.h"

namespace config {

namespace {

constexpr std::string_view kFileName = "KORVIAN.DEF";
constexpr uint32_t kMessagePauseMs = 1000;
constexpr uint8_t kLastBlankCode = 32;  // every code up to the blank is skipped before a number

constexpr std::string_view kIrqComment = " = Interruptrequest COM 1..4";
constexpr std::string_view kBaseComment = "  = BasisAdresse     COM 1..4";
constexpr std::string_view kComPortComment = " = COM";
constexpr std::string_view kBaudComment = " = BAUD";
constexpr std::string_view kDataBitsComment = " = DataBits";
constexpr std::string_view kParityComment = "        = Parity / -U-ngerade -G-erade -K-eine";
constexpr std::string_view kStopBitsComment = " = StopBit";
constexpr std::string_view kHandshakeComment =
    "        = {Xon/Xoff}=(S)oftware (H)ardware (K)ein Handshake";
constexpr std::string_view kRxColorsComment = " = Vorder / Hintergrund Terminal: RxText ";
constexpr std::string_view kMsgColorsComment = " = Vorder / Hintergrund Terminal: Mitteilungen";
constexpr std::string_view kStatusColorsComment = " = Vorder / Hintergrund Statuszeile";
constexpr std::string_view kTxColorsComment = " = Vorder / Hintergrund Terminal: TXtext";
constexpr std::string_view kDelayComment =
    " = Delay Konstante (ca 120 f\x81r XT / 6000 f\x81r 386/25)";
constexpr std::string_view kBbsEndComment = "  = BBS FileTransfer Ende";
constexpr std::string_view kLineEnd = "\r\n";

constexpr int kWideNumberColumns = 8;
constexpr int kIrqColumns = 5;
constexpr int kColorColumns = 4;
constexpr size_t kTextLineChars = 255;

// ---- Writing ----

// Decimal, preceded by blanks up to `columns` characters; a longer number is kept whole.
std::string RightAligned(long value, int columns) {
  std::string digits = std::to_string(value);
  if (digits.size() >= static_cast<size_t>(columns)) return digits;
  return std::string(columns - digits.size(), ' ') + digits;
}

// Writes pieces of the file and keeps the code of the first failed write; after a failure
// nothing more is written.
struct SettingsWriter {
  pc::DosFile file;
  int error = pc::kDosOk;

  void Put(std::string_view bytes) {
    if (error == pc::kDosOk) error = pc::DosWrite(file, bytes);
  }
  void Line(std::string_view value, std::string_view comment) {
    Put(value);
    Put(comment);
    Put(kLineEnd);
  }
};

void WriteColorLine(SettingsWriter& out, const core::ColorPair& pair, std::string_view comment) {
  out.Line(RightAligned(pair.Fg, kColorColumns) + RightAligned(pair.Bg, kColorColumns), comment);
}

void WriteAllLines(SettingsWriter& out) {
  const core::SettingsRecord& s = core::Settings;
  std::string irqs;
  std::string bases;
  for (int port = 1; port <= 4; ++port) {
    irqs += RightAligned(s.PortIrq[port], kIrqColumns);
    if (port > 1) bases += ' ';
    bases += screen::HexText(s.PortBase[port]).View();
  }
  out.Line(irqs, kIrqComment);
  out.Line(bases, kBaseComment);
  out.Line(RightAligned(s.ComPort, kWideNumberColumns), kComPortComment);
  out.Line(RightAligned(s.Baud, kWideNumberColumns), kBaudComment);
  out.Line(RightAligned(s.DataBits, kWideNumberColumns), kDataBitsComment);
  out.Line(std::string_view(&s.Parity, 1), kParityComment);
  out.Line(RightAligned(s.StopBits, kWideNumberColumns), kStopBitsComment);
  out.Line(std::string_view(&s.Handshake, 1), kHandshakeComment);
  WriteColorLine(out, s.RxColors, kRxColorsComment);
  WriteColorLine(out, s.MsgColors, kMsgColorsComment);
  WriteColorLine(out, s.StatusColors, kStatusColorsComment);
  WriteColorLine(out, s.TxColors, kTxColorsComment);
  out.Line(RightAligned(s.DelayCount, kWideNumberColumns), kDelayComment);
  out.Line(s.BbsEnd.View(), kBbsEndComment);
  out.Line(s.EditorPath.View(), "");
  out.Line(s.LogDir.View(), "");
  out.Line(s.LogName.View(), "");
  out.Line(s.MyCall.View(), "");
}

// ---- Reading ----

struct SettingsReader {
  pc::DosFile file;
  int error = pc::kDosOk;

  bool Failed() const { return error != pc::kDosOk; }
  void Note(int result) {
    if (!Failed()) error = result;
  }

  // The next character, left in place; false at the end of the file or after a failure.
  bool Peek(uint8_t& ch) {
    if (Failed() || pc::DosEof(file)) return false;
    Note(pc::DosPeekChar(file, ch));
    return !Failed();
  }
  void Take() {
    uint8_t ch = 0;
    Note(pc::DosReadChar(file, ch));
  }

  // Skips blanks, control codes and line ends, then takes one number. At the end of the
  // file the number is 0 and nothing has failed; text that is no number fails with 106.
  int64_t Number() {
    uint8_t ch = 0;
    while (Peek(ch) && ch <= kLastBlankCode) Take();
    std::string token;
    while (Peek(ch) && ch > kLastBlankCode) {
      token.push_back(static_cast<char>(ch));
      Take();
    }
    if (Failed() || token.empty()) return 0;
    int64_t value = 0;
    if (!core::ParseNumber(token, value)) {
      Note(pc::kDosInvalidNumber);
      return 0;
    }
    return value;
  }

  // The character where the reader stands (26 at the end of the file). A line end is
  // taken as the value but left in place, so that skipping the line does not eat the next.
  char Character() {
    uint8_t ch = pc::kEofMark;
    if (!Failed()) Note(pc::DosPeekChar(file, ch));
    return Failed() ? static_cast<char>(pc::kEofMark) : static_cast<char>(ch);
  }

  // The rest of the current line, line end included.
  void SkipLine() {
    std::string rest;
    if (!Failed()) Note(pc::DosReadLine(file, rest, 0));
  }

  std::string TextLine(size_t maxChars) {
    std::string line;
    if (!Failed()) Note(pc::DosReadLine(file, line, maxChars));
    if (Failed()) line.clear();
    return line;
  }
};

void ReadColorLine(SettingsReader& in, core::ColorPair& pair) {
  pair.Fg = static_cast<int16_t>(in.Number());
  pair.Bg = static_cast<int16_t>(in.Number());
  in.SkipLine();
}

// One number, then the rest of its line; the value is cut to the field's width.
template <typename Field>
Field ReadNumberLine(SettingsReader& in) {
  Field value = static_cast<Field>(in.Number());
  in.SkipLine();
  return value;
}

char ReadCharacterLine(SettingsReader& in) {
  char value = in.Character();
  in.SkipLine();
  return value;
}

// A line 14 that holds only the comment, as the writer leaves it for an empty BbsEnd,
// gives an empty BbsEnd; otherwise BbsEnd is the line's first word.
core::Text BbsEndOf(core::Text line) {
  size_t first = line.View().find_first_not_of(' ');
  std::string_view commentText = kBbsEndComment.substr(kBbsEndComment.find('='));
  if (first != std::string_view::npos && line.View().substr(first) == commentText) return "";
  core::Text word;
  core::NextWord(line, word);
  return word;
}

void ReadAllLines(SettingsReader& in, core::Text& bbsEndLine) {
  core::SettingsRecord& s = core::Settings;
  for (int port = 1; port <= 4; ++port) s.PortIrq[port] = static_cast<uint16_t>(in.Number());
  in.SkipLine();
  for (int port = 1; port <= 4; ++port) s.PortBase[port] = static_cast<uint16_t>(in.Number());
  in.SkipLine();
  s.ComPort = ReadNumberLine<uint8_t>(in);
  s.Baud = ReadNumberLine<uint16_t>(in);
  s.DataBits = ReadNumberLine<uint8_t>(in);
  s.Parity = ReadCharacterLine(in);
  s.StopBits = ReadNumberLine<uint8_t>(in);
  s.Handshake = ReadCharacterLine(in);
  ReadColorLine(in, s.RxColors);
  ReadColorLine(in, s.MsgColors);
  ReadColorLine(in, s.StatusColors);
  ReadColorLine(in, s.TxColors);
  s.DelayCount = ReadNumberLine<int16_t>(in);
  bbsEndLine = in.TextLine(kTextLineChars);
  s.EditorPath = in.TextLine(kTextLineChars);
  s.LogDir = in.TextLine(kTextLineChars);
  s.LogName = in.TextLine(kTextLineChars);
  s.MyCall = in.TextLine(core::CallText::MaxLength());
}

}  // namespace

void WriteSettingsFile() {
  SettingsWriter out;
  int openError = pc::DosRewriteWhole(out.file, kFileName);
  if (openError != pc::kDosOk) {
    pc::WriteNumber(openError);
    pc::WriteText(
        "KORVIAN.DEF nicht zu \x94"
        "ffnen");
    pc::WriteChar(core::kBel);
    pc::WriteLn();
    pc::Delay(kMessagePauseMs);
    return;
  }
  WriteAllLines(out);
  // The old file is replaced only when the new one closes whole; a failure that shows
  // only then (the buffered lines reach the disk at close) is a failed write as well.
  int closeError = pc::DosClose(out.file);
  if (out.error == pc::kDosOk) out.error = closeError;
  if (out.error != pc::kDosOk) {
    pc::WriteNumber(out.error);
    pc::WriteText("KORVIAN.DEF nicht zu beschreiben");
    pc::WriteLn();
  }
}

void ReadSettingsFile() {
  SettingsReader in;
  int openError = pc::DosReset(in.file, kFileName);
  if (openError != pc::kDosOk) {
    pc::WriteChar(core::kBel);
    pc::WriteNumber(openError);
    pc::WriteText(
        "KORVIAN.DEF nicht zu \x94"
        "ffnen - Arbeite mit Standardparametern");
    pc::Delay(kMessagePauseMs);
    return;
  }
  core::Text bbsEndLine;
  ReadAllLines(in, bbsEndLine);
  in.Note(pc::DosClose(in.file));
  if (in.Failed()) {
    pc::WriteNumber(in.error);
    pc::WriteText("DEF nicht zu lesen - Fehler in der Datei");
  }
  pc::Delay(kMessagePauseMs);
  core::Settings.BbsEnd = BbsEndOf(bbsEndLine);
}

}  // namespace config
