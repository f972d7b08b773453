// KORVIAN.DEF: the Settings record as eighteen commented lines of CP437 text (CR LF),
// written whole at the stop and read over the defaults at start. Numbers are read by the
// program's number syntax after skipping blanks and line ends, so blank lines put in by
// hand among the lines of numbers and letters, or before line 14, cost no setting. A
// field that the file does not give keeps the value it had, the default: one beyond the
// end of the file, and one that is faulty (text where a number belongs, a number the
// field cannot hold), after which the reader goes on with the next line, so that a slip
// on one line costs no other setting. A read that fails takes nothing more from the file.
// So a damaged file never leaves a setting unusable. The reader takes the first 255
// characters of a line and stops after as many bytes as a settings file could ever
// need, so that a huge file costs no more than that.
//
// What is written reads back the same: a number that fills its columns gets a blank
// before it when it follows another value on its line, the character fields hold ASCII
// letters, and no text carries a control code that would end or break its line.
#include "config/settings_file.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ascii/control_chars.h"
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
constexpr size_t kTextLines = 5;    // lines 14 to 18; the lines before hold numbers and letters
constexpr size_t kLineChars = 255;  // what is taken of a line; the rest is skipped
// Far more than the largest file the writer leaves (eighteen lines of at most 255
// characters and a comment), with room for many blank lines put in by hand.
constexpr size_t kMostBytesTaken = 32 * 1024;

// Every code below the blank, and DEL: none of them belongs in a line of the file.
bool IsControlCode(uint8_t ch) {
  return ch < ascii::kFirstPrintable || ch == ascii::kDel;
}

std::string WithoutControlCodes(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (!IsControlCode(static_cast<uint8_t>(c))) kept.push_back(c);
  }
  return kept;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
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
// it is. The reader moves through the file once, character by character, and counts what
// it has taken: a file many times larger than any settings file is read no further.
struct SettingsReader {
  pc::DosFile file;
  int error = pc::kDosOk;  // a failed read: the reader stops
  int fault = pc::kDosOk;  // the first faulty field: the reader goes on
  size_t bytesTaken = 0;   // of the whole file
  size_t column = 0;       // the characters taken of the current line

  bool Failed() const { return error != pc::kDosOk; }
  // The code that the failure message names, 0 when the file was read whole.
  int Reported() const { return Failed() ? error : fault; }
  void Note(int result) {
    if (!Failed()) error = result;
  }
  void NoteFault() {
    if (fault == pc::kDosOk) fault = pc::kDosInvalidNumber;
  }

  // The next character, left in place; false at the end of the file, after a failure and
  // once the reader has taken as much as a settings file can hold.
  bool Peek(uint8_t& ch) {
    if (Failed() || bytesTaken >= kMostBytesTaken || pc::DosEof(file)) return false;
    Note(pc::DosPeekChar(file, ch));
    return !Failed();
  }
  static bool IsLineEnd(uint8_t ch) { return ch == ascii::kCr || ch == ascii::kLf; }
  // Takes one character; a line end (CR LF, CR, or LF alone) is taken whole.
  void Take() {
    uint8_t ch = 0;
    Note(pc::DosReadChar(file, ch));
    ++bytesTaken;
    if (!IsLineEnd(ch)) {
      ++column;
      return;
    }
    column = 0;
    uint8_t next = 0;
    if (ch == ascii::kCr && Peek(next) && next == ascii::kLf) {
      Note(pc::DosReadChar(file, next));
      ++bytesTaken;
    }
  }
  // The part of a line after its first 255 characters is not used.
  bool InUsedPart() const { return column < kLineChars; }

  // The rest of the current line, line end included.
  void SkipLine() {
    uint8_t ch = 0;
    while (Peek(ch) && !IsLineEnd(ch)) Take();
    if (Peek(ch)) Take();
  }
  // Blanks, control codes and line ends, so that a blank line, inserted anywhere among
  // the lines of numbers and letters, is passed over like the blanks on a line.
  void SkipBlanks() {
    uint8_t ch = 0;
    while (Peek(ch)) {
      if (!InUsedPart()) {
        SkipLine();
      } else if (ch <= kLastBlankCode) {
        Take();
      } else {
        return;
      }
    }
  }

  // Skips blanks and line ends, then takes one number. The end of the file gives none and
  // is no failure; text that is no number is a fault with 106.
  bool Number(int64_t& value) {
    SkipBlanks();
    uint8_t ch = 0;
    std::string token;
    while (InUsedPart() && Peek(ch) && ch > kLastBlankCode) {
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
  // A number that the field cannot hold is as faulty as text: it would otherwise be cut
  // to another value (115200 to 49664, 257 to 1).
  template <typename Field>
  void NumberInto(Field& field) {
    int64_t value = 0;
    if (!Number(value)) return;
    if (value < std::numeric_limits<Field>::min() || value > std::numeric_limits<Field>::max()) {
      NoteFault();
      return;
    }
    field = static_cast<Field>(value);
  }

  // The first character after the blanks, when it is a letter; skipping the rest of its
  // line takes it.
  void LetterInto(char& field) {
    SkipBlanks();
    uint8_t ch = 0;
    if (Peek(ch) && IsAsciiLetter(ch)) field = static_cast<char>(ch);
  }

  // A whole line without its control codes; false at the end of the file.
  bool TextLine(std::string& line) {
    line.clear();
    uint8_t ch = 0;
    if (!Peek(ch)) return false;
    while (Peek(ch) && !IsLineEnd(ch)) {
      if (InUsedPart() && !IsControlCode(ch)) line.push_back(static_cast<char>(ch));
      Take();
    }
    if (Peek(ch)) Take();
    return !Failed();
  }

  // The text lines after the numbers. Line 14 is never blank as written (its comment
  // stands there even for an empty BbsEnd), so blank lines before it are ones inserted by
  // hand and are dropped while the file still has more than five lines; an empty line
  // later on is an empty text.
  std::vector<std::string> TextLines() {
    std::vector<std::string> lines;
    std::string line;
    while (TextLine(line)) lines.push_back(line);
    size_t first = 0;
    while (lines.size() - first > kTextLines && IsBlank(lines[first])) ++first;
    lines.erase(lines.begin(), lines.begin() + first);
    if (lines.size() > kTextLines) lines.resize(kTextLines);
    return lines;
  }
};

void ReadColorLine(SettingsReader& in, core::ColorPair& pair) {
  in.NumberInto(pair.Fg);
  in.NumberInto(pair.Bg);
  in.SkipLine();
}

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
  ReadNumberLine(in, s.Baud);
  ReadNumberLine(in, s.DataBits);
  ReadLetterLine(in, s.Parity);
  ReadNumberLine(in, s.StopBits);
  ReadLetterLine(in, s.Handshake);
  ReadColorLine(in, s.RxColors);
  ReadColorLine(in, s.MsgColors);
  ReadColorLine(in, s.StatusColors);
  ReadColorLine(in, s.TxColors);
  ReadNumberLine(in, s.DelayCount);
  const std::vector<std::string> texts = in.TextLines();
  if (texts.size() > 0) s.BbsEnd = BbsEndOf(core::Text(texts[0]));
  if (texts.size() > 1) s.EditorPath = texts[1];
  if (texts.size() > 2) s.LogDir = texts[2];
  if (texts.size() > 3) s.LogName = texts[3];
  if (texts.size() > 4) s.MyCall = texts[4];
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
    pc::WriteChar(ascii::kBel);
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
    pc::WriteChar(ascii::kBel);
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
