// The end of a link as the TNC reports it. Both directions are read as lines: the TNC's
// output (lines end at CR or LF) for the texts, and what is sent to it (lines end at CR)
// for the lines that the TNC will echo, so that a file holding "cmd:" or a copied
// "*** DISCONNECTED" does not end its own transfer. The "***" texts count anywhere in a
// line, as a TNC without FLOW prints them straight after the echo of a line begun; the
// prompt only as a line of its own.
#include "core/link_end.h"

#include <cstddef>
#include <string_view>

#include "ascii/control_chars.h"

namespace core {

namespace {

constexpr uint8_t kStreamSwitch = '|';
constexpr int kStreams = 10;        // A to J
constexpr int kUnknownStream = -1;  // matches any stream
constexpr size_t kLineRoom = 40;    // the end of a line kept: every text below and a callsign
constexpr int kMostExpectedEchoes = 8;

enum class LinkText : uint8_t { kNone, kDisconnected, kRetries, kBusy, kPrompt, kCount };

// Upper case, as Kantronics prints these texts.
constexpr std::string_view kDisconnectedText = "*** DISCONNECTED";
constexpr std::string_view kRetriesText = "*** RETRY COUNT EXCEEDED";
constexpr std::string_view kPromptText = "CMD:";
constexpr std::string_view kBusyStart = "*** ";
constexpr std::string_view kBusyEnd = " BUSY";

// One direction's current line: its last characters, upper-cased, its length, and a stream
// switch character waiting for its letter.
struct LineReader {
  char chars[kLineRoom] = {};
  size_t kept = 0;
  size_t length = 0;
  bool switchPending = false;
};

struct WatchState {
  LineReader received;
  LineReader sent;
  int shownStream = kUnknownStream;  // whose output the TNC shows now
  int inputStream = kUnknownStream;  // where the TNC sends what it is given
  int expectedEchoes[static_cast<int>(LinkText::kCount)] = {};
};
WatchState watch;

uint8_t UpperCase(uint8_t b) {
  return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b;
}

std::string_view TailOf(const LineReader& line) {
  return std::string_view(line.chars, line.kept);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The text that the line's last byte completes.
LinkText TextCompleted(const LineReader& line) {
  const std::string_view tail = TailOf(line);
  if (EndsWith(tail, kDisconnectedText)) return LinkText::kDisconnected;
  if (EndsWith(tail, kRetriesText)) return LinkText::kRetries;
  if (line.length == kPromptText.size() && tail == kPromptText) return LinkText::kPrompt;
  return LinkText::kNone;
}

// "*** CALL busy" at the end of a line: known only when its line has ended.
bool IsBusyLine(const LineReader& line) {
  const std::string_view tail = TailOf(line);
  if (!EndsWith(tail, kBusyEnd)) return false;
  const std::string_view before = tail.substr(0, tail.size() - kBusyEnd.size());
  const size_t start = before.rfind(kBusyStart);
  if (start == std::string_view::npos) return false;
  const std::string_view call = before.substr(start + kBusyStart.size());
  return !call.empty() && call.find(' ') == std::string_view::npos;
}

void KeepChar(LineReader& line, uint8_t b) {
  if (line.kept == kLineRoom) {
    for (size_t i = 1; i < kLineRoom; ++i) line.chars[i - 1] = line.chars[i];
    --line.kept;
  }
  line.chars[line.kept++] = static_cast<char>(UpperCase(b));
  ++line.length;
}

int StreamOfLetter(uint8_t b) {
  const uint8_t upper = UpperCase(b);
  return upper >= 'A' && upper < 'A' + kStreams ? upper - 'A' : kUnknownStream;
}

// One byte of a line: the text it completes, if any. A stream switch and its letter are
// given to the stream, not to the line.
LinkText ReadLineByte(LineReader& line, int& stream, uint8_t b, bool lfEndsLine) {
  if (line.switchPending) {
    line.switchPending = false;
    const int switched = StreamOfLetter(b);
    if (switched != kUnknownStream) {
      stream = switched;
      return LinkText::kNone;
    }
    ReadLineByte(line, stream, kStreamSwitch, lfEndsLine);  // no letter: it was text
  }
  if (b == kStreamSwitch) {
    line.switchPending = true;
    return LinkText::kNone;
  }
  if (b == ascii::kCr || (b == ascii::kLf && lfEndsLine)) {
    const bool busy = IsBusyLine(line);
    line.kept = 0;
    line.length = 0;
    return busy ? LinkText::kBusy : LinkText::kNone;
  }
  if (b == 0 || b == ascii::kLf) return LinkText::kNone;
  KeepChar(line, b);
  return TextCompleted(line);
}

bool OnSendingStream() {
  return watch.shownStream == kUnknownStream || watch.inputStream == kUnknownStream ||
         watch.shownStream == watch.inputStream;
}

}  // namespace

void ResetLinkEndWatch() {
  watch = WatchState{};
}

void StartLinkEndWatch() {
  for (int& expected : watch.expectedEchoes) expected = 0;
}

void NoteSentToTnc(uint8_t b) {
  const LinkText text = ReadLineByte(watch.sent, watch.inputStream, b, false);
  int& expected = watch.expectedEchoes[static_cast<int>(text)];
  if (text != LinkText::kNone && expected < kMostExpectedEchoes) ++expected;
}

bool NoteReceivedFromTnc(uint8_t b) {
  const LinkText text = ReadLineByte(watch.received, watch.shownStream, b, true);
  if (text == LinkText::kNone) return false;
  int& expected = watch.expectedEchoes[static_cast<int>(text)];
  if (expected > 0) {
    --expected;
    return false;
  }
  return OnSendingStream();
}

}  // namespace core
