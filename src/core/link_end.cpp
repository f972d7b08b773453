// The end of a link as the TNC reports it. Both directions are read as lines: the TNC's
// output (lines end at CR or LF) for the texts, and what is sent to it (lines end at CR)
// for the lines that the TNC will echo, so that a file holding "cmd:" or a copied
// "*** DISCONNECTED" at the start of a line does not end its own transfer. A text counts
// at the start of a line only: peer text in the middle of a line never ends a link.
#include "core/link_end.h"

#include <cstddef>
#include <string_view>

#include "ascii/control_chars.h"

namespace core {

namespace {

constexpr uint8_t kStreamSwitch = '|';
constexpr int kStreams = 10;        // A to J
constexpr int kUnknownStream = -1;  // matches any stream
constexpr size_t kLineRoom = 40;    // enough for every text below and a callsign
constexpr int kMostExpectedEchoes = 8;

enum class LinkText : uint8_t { kNone, kDisconnected, kRetries, kBusy, kPrompt, kCount };

// Upper case, as Kantronics prints these texts.
constexpr std::string_view kDisconnectedText = "*** DISCONNECTED";
constexpr std::string_view kRetriesText = "*** RETRY COUNT EXCEEDED";
constexpr std::string_view kPromptText = "CMD:";
constexpr std::string_view kBusyStart = "*** ";
constexpr std::string_view kBusyEnd = " BUSY";

// One direction's current line, upper-cased, and a stream switch character waiting for
// its letter.
struct LineReader {
  char chars[kLineRoom] = {};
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

std::string_view LineOf(const LineReader& line) {
  return std::string_view(line.chars, line.length);
}

// The text the line has just become, as its last byte completes it.
LinkText TextCompleted(const LineReader& line) {
  const std::string_view text = LineOf(line);
  if (text == kDisconnectedText) return LinkText::kDisconnected;
  if (text == kRetriesText) return LinkText::kRetries;
  if (text == kPromptText) return LinkText::kPrompt;
  return LinkText::kNone;
}

// "*** CALL busy": known only when its line has ended.
bool IsBusyLine(const LineReader& line) {
  const std::string_view text = LineOf(line);
  if (text.size() <= kBusyStart.size() + kBusyEnd.size()) return false;
  if (text.substr(0, kBusyStart.size()) != kBusyStart) return false;
  if (text.substr(text.size() - kBusyEnd.size()) != kBusyEnd) return false;
  const std::string_view call =
      text.substr(kBusyStart.size(), text.size() - kBusyStart.size() - kBusyEnd.size());
  return call.find(' ') == std::string_view::npos;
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
    line.length = 0;
    return busy ? LinkText::kBusy : LinkText::kNone;
  }
  if (b == 0 || b == ascii::kLf) return LinkText::kNone;
  if (line.length == kLineRoom) return LinkText::kNone;
  line.chars[line.length++] = static_cast<char>(UpperCase(b));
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
