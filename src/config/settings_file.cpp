// KORVIAN.DEF: the Settings record as eighteen commented lines of CP437 text (CR LF),
// written whole at the stop and read over the defaults at start. Numbers are read by the
// program's number syntax after skipping blanks and line ends. A field that the file does
// not give keeps the value it had, the default: one beyond the end of the file, and one
// that is faulty (text where a number belongs, a speed beyond 16 bits), after which the
// reader goes on with the next line, so that a slip on one line costs no other setting. A
// read that fails takes nothing more from the file. So a damaged file never leaves a
// setting unusable. The reader takes the first 255 characters of a line and no line
// after the eighteenth, and numbers never run on past the number lines, so that a huge
// file costs no more than reading its first eighteen lines.
//
// What is written reads back the same: a number that fills its columns gets a blank
// before it when it follows another value on its line, the character fields hold ASCII
// letters, and no text carries a control code that would end or break its line.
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
constexpr uint8_t kFirstPrintable = 32;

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
constexpr int kNumberLines = 13;    // lines 1 to 13 hold numbers and letters, 14 to 18 texts
constexpr size_t kLineChars = 255;  // what is taken of a line; the rest is skipped

// Every code below the blank, and DEL: none of them belongs in a line of the file.
bool IsControlCode(uint8_t ch) {
  return ch < kFirstPrintable || ch == core::kDel;
}

std::string WithoutControlCodes(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (!IsControlCode(static_cast<uint8_t>(c))) kept.push_back(c);
  }
  return kept;
}

bool IsAsciiLetter(uint8_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// ---- Writing ----

// Decimal, preceded by blanks up to `columns` characters; a longer number is kept whole.
std::string RightAligned(long value, int columns) {
  std::string digits = std::to_string(value);
  if (digits.size() >= static_cast<size_t>(columns)) return digits;
  return std::string(columns - digits.size(), ' ') + digits;
}

// A value after another on its line: right-aligned, with a blank before it when it fills
// its columns, so that the two never run together.
std::string AfterAnother(long value, int columns) {
  std::string text = RightAligned(value, columns);
  return text.front() == ' ' ? text : ' ' + text;
}

// A character field as the reader takes it back: a letter, or else the field's default.
std::string_view LetterOr(const char& value, const char& fallback) {
  return std::string_view(IsAsciiLetter(static_cast<uint8_t>(value)) ? &value : &fallback, 1);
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
  void TextLine(std::string_view text, std::string_view comment = "") {
    Line(WithoutControlCodes(text), comment);
  }
};

void WriteColorLine(SettingsWriter& out, const core::ColorPair& pair, std::string_view comment) {
  out.Line(RightAligned(pair.Fg, kColorColumns) + AfterAnother(pair.Bg, kColorColumns), comment);
}

void WriteAllLines(SettingsWriter& out) {
  const core::SettingsRecord& s = core::Settings;
  const core::SettingsRecord defaults;
  std::string irqs = RightAligned(s.PortIrq[1], kIrqColumns);
  std::string bases = screen::HexText(s.PortBase[1]).Str();
  for (int port = 2; port <= 4; ++port) {
    irqs += AfterAnother(s.PortIrq[port], kIrqColumns);
    bases += ' ';
    bases += screen::HexText(s.PortBase[port]).View();
  }
  out.Line(irqs, kIrqComment);
  out.Line(bases, kBaseComment);
  out.Line(RightAligned(s.ComPort, kWideNumberColumns), kComPortComment);
  out.Line(RightAligned(s.Baud, kWideNumberColumns), kBaudComment);
  out.Line(RightAligned(s.DataBits, kWideNumberColumns), kDataBitsComment);
  out.Line(LetterOr(s.Parity, defaults.Parity), kParityComment);
  out.Line(RightAligned(s.StopBits, kWideNumberColumns), kStopBitsComment);
  out.Line(LetterOr(s.Handshake, defaults.Handshake), kHandshakeComment);
  WriteColorLine(out, s.RxColors, kRxColorsComment);
  WriteColorLine(out, s.MsgColors, kMsgColorsComment);
  WriteColorLine(out, s.StatusColors, kStatusColorsComment);
  WriteColorLine(out, s.TxColors, kTxColorsComment);
  out.Line(RightAligned(s.DelayCount, kWideNumberColumns), kDelayComment);
  out.TextLine(s.BbsEnd.View(), kBbsEndComment);
  out.TextLine(s.EditorPath.View());
  out.TextLine(s.LogDir.View());
  out.TextLine(s.LogName.View());
  out.TextLine(s.MyCall.View());
}

// ---- Reading ----

// Each read says whether the file gave the value; when it did not, the field is left as
// it is.
struct SettingsReader {
  pc::DosFile file;
  int error = pc::kDosOk;  // a failed read: the reader stops
  int fault = pc::kDosOk;  // the first faulty field: the reader goes on
  int linesPassed = 0;     // the line ends that the number fields have passed
  size_t column = 0;       // the characters taken of the current line
  uint8_t previousTaken = 0;

  bool Failed() const { return error != pc::kDosOk; }
  // The code that the failure message names, 0 when the file was read whole.
  int Reported() const { return Failed() ? error : fault; }
  void Note(int result) {
    if (!Failed()) error = result;
  }
  void NoteFault() {
    if (fault == pc::kDosOk) fault = pc::kDosInvalidNumber;
  }

  // The next character of the number lines, left in place; false at the end of the file,
  // after a failure, past the number lines and past the part of a line that is taken.
  bool Peek(uint8_t& ch) {
    if (Failed() || linesPassed >= kNumberLines || column >= kLineChars || pc::DosEof(file)) {
      return false;
    }
    Note(pc::DosPeekChar(file, ch));
    return !Failed();
  }
  void Take() {
    uint8_t ch = 0;
    Note(pc::DosReadChar(file, ch));
    if (ch == core::kCr || (ch == core::kLf && previousTaken != core::kCr)) {
      NewLine();
    } else if (ch != core::kLf) {
      ++column;
    }
    previousTaken = ch;
  }
  void NewLine() {
    ++linesPassed;
    column = 0;
  }

  // Skips blanks, control codes and line ends, then takes one number. The end of the file
  // gives none and is no failure; text that is no number is a fault with 106.
  bool Number(int64_t& value) {
    uint8_t ch = 0;
    while (Peek(ch) && ch <= kLastBlankCode) Take();
    std::string token;
    while (Peek(ch) && ch > kLastBlankCode) {
      token.push_back(static_cast<char>(ch));
      Take();
    }
    if (Failed() || token.empty()) return false;
    if (!core::ParseNumber(token, value)) {
      NoteFault();
      return false;
    }
    return true;
  }
  template <typename Field>
  void NumberInto(Field& field) {
    int64_t value = 0;
    if (Number(value)) field = static_cast<Field>(value);
  }
  // A number that the field cannot hold is as faulty as text: it would otherwise be cut
  // to another value.
  void SixteenBitNumberInto(uint16_t& field) {
    int64_t value = 0;
    if (!Number(value)) return;
    if (value < 0 || value > UINT16_MAX) {
      NoteFault();
      return;
    }
    field = static_cast<uint16_t>(value);
  }

  // The character where the reader stands, when it is a letter. It is left in place, so
  // that skipping the line does not eat the next one when it is a line end.
  void LetterInto(char& field) {
    uint8_t ch = 0;
    if (Peek(ch) && IsAsciiLetter(ch)) field = static_cast<char>(ch);
  }

  // The rest of the current line, line end included.
  void SkipLine() {
    std::string rest;
    if (Failed()) return;
    Note(pc::DosReadLine(file, rest, 0));
    NewLine();
    previousTaken = 0;
  }

  // The texts stand on lines 14 to 18 whatever the numbers before them did: an empty
  // number line makes the numbers run on into the next line, and their texts would
  // otherwise land in the wrong fields. In a file of the defined format the reader stands
  // there already; else the file is read again from its start to line 14.
  void MoveToTextLines() {
    if (Failed() || linesPassed == kNumberLines) return;
    Note(pc::DosClose(file));
    if (!Failed()) Note(pc::DosReset(file, kFileName));
    for (int line = 0; line < kNumberLines && !Failed() && !pc::DosEof(file); ++line) {
      SkipLine();
    }
  }

  // A whole line without its control codes; the text keeps what fits.
  template <size_t Capacity>
  bool TextLineInto(core::BoundedText<Capacity>& field) {
    if (Failed() || pc::DosEof(file)) return false;
    std::string line;
    Note(pc::DosReadLine(file, line, kLineChars));
    if (Failed()) return false;
    field = WithoutControlCodes(line);
    return true;
  }
};

void ReadColorLine(SettingsReader& in, core::ColorPair& pair) {
  in.NumberInto(pair.Fg);
  in.NumberInto(pair.Bg);
  in.SkipLine();
}

// One number, then the rest of its line; the value is cut to the field's width.
template <typename Field>
void ReadNumberLine(SettingsReader& in, Field& field) {
  in.NumberInto(field);
  in.SkipLine();
}

void ReadLetterLine(SettingsReader& in, char& field) {
  in.LetterInto(field);
  in.SkipLine();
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

void ReadAllLines(SettingsReader& in, core::SettingsRecord& s) {
  for (int port = 1; port <= 4; ++port) in.NumberInto(s.PortIrq[port]);
  in.SkipLine();
  for (int port = 1; port <= 4; ++port) in.NumberInto(s.PortBase[port]);
  in.SkipLine();
  ReadNumberLine(in, s.ComPort);
  in.SixteenBitNumberInto(s.Baud);
  in.SkipLine();
  ReadNumberLine(in, s.DataBits);
  ReadLetterLine(in, s.Parity);
  ReadNumberLine(in, s.StopBits);
  ReadLetterLine(in, s.Handshake);
  ReadColorLine(in, s.RxColors);
  ReadColorLine(in, s.MsgColors);
  ReadColorLine(in, s.StatusColors);
  ReadColorLine(in, s.TxColors);
  ReadNumberLine(in, s.DelayCount);
  in.MoveToTextLines();
  core::Text bbsEndLine;
  if (in.TextLineInto(bbsEndLine)) s.BbsEnd = BbsEndOf(bbsEndLine);
  in.TextLineInto(s.EditorPath);
  in.TextLineInto(s.LogDir);
  in.TextLineInto(s.LogName);
  in.TextLineInto(s.MyCall);
}

// A failure message: the error code in decimal, the text directly after it.
core::Text MessageWithCode(int code, std::string_view text) {
  return core::Text(std::to_string(code)) + text;
}

}  // namespace

core::Text WriteSettingsFile() {
  SettingsWriter out;
  int openError = pc::DosRewriteWhole(out.file, kFileName);
  if (openError != pc::kDosOk) {
    const core::Text message = MessageWithCode(openError,
                                               "KORVIAN.DEF nicht zu \x94"
                                               "ffnen");
    pc::WriteText(message.View());
    pc::WriteChar(core::kBel);
    pc::WriteLn();
    pc::Delay(kMessagePauseMs);
    return message;
  }
  WriteAllLines(out);
  // The old file is replaced only when the new one closes whole; a failure that shows
  // only then (the buffered lines reach the disk at close) is a failed write as well.
  int closeError = pc::DosClose(out.file);
  if (out.error == pc::kDosOk) out.error = closeError;
  if (out.error == pc::kDosOk) return "";
  const core::Text message = MessageWithCode(out.error, "KORVIAN.DEF nicht zu beschreiben");
  pc::WriteText(message.View());
  pc::WriteLn();
  return message;
}

core::SettingsRecord SettingsInFile() {
  core::SettingsRecord settings;
  SettingsReader in;
  if (pc::DosReset(in.file, kFileName) != pc::kDosOk) return settings;
  ReadAllLines(in, settings);
  pc::DosClose(in.file);
  return settings;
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
  ReadAllLines(in, core::Settings);
  in.Note(pc::DosClose(in.file));
  if (in.Reported() != pc::kDosOk) {
    pc::WriteNumber(in.Reported());
    pc::WriteText("DEF nicht zu lesen - Fehler in der Datei");
  }
  pc::Delay(kMessagePauseMs);
}

}  // namespace config
