// The start of a binary transfer in the received bytes. A line is collected only while it
// can still be a header (it begins with "#BIN#"), so ordinary text costs one comparison.
#include "ops/binary/transfer_offer.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ascii/control_chars.h"

namespace ops {

namespace {

constexpr uint8_t kEnq = 5;
constexpr uint8_t kSendInitCode = 1;
constexpr size_t kLongestHeader = 255;
constexpr std::string_view kConnectedText = "*** CONNECTED to";
constexpr std::string_view kDisconnectedText = "*** DISCONNECTED";

struct OfferWatch {
  bool lineStart = true;
  bool collecting = false;
  std::string line;
  uint8_t previous = 0;
  bool linkUp = false;
  std::string tail;  // the last bytes, for the TNC's texts of the link
  BinHeader header;
};
OfferWatch watch;

bool StartsAs(const std::string& line, std::string_view text) {
  const size_t known = std::min(line.size(), text.size());
  return line.compare(0, known, text, 0, known) == 0;
}

bool EndsWith(const std::string& tail, std::string_view text) {
  return tail.size() >= text.size() &&
         tail.compare(tail.size() - text.size(), text.size(), text) == 0;
}

// The TNC's texts of the link come at the start of a line or, in command mode, right after
// the prompt "cmd:", so they are looked for in the last bytes received.
void FollowLinkTexts(uint8_t b) {
  watch.tail += static_cast<char>(b);
  if (watch.tail.size() > kConnectedText.size()) watch.tail.erase(0, 1);
  if (EndsWith(watch.tail, kConnectedText)) watch.linkUp = true;
  if (EndsWith(watch.tail, kDisconnectedText)) watch.linkUp = false;
}

}  // namespace

void ResetOfferWatch() {
  watch = OfferWatch{};
}

Offer NoteOfferByte(uint8_t b) {
  const uint8_t previous = std::exchange(watch.previous, b);
  FollowLinkTexts(b);
  if (previous == kEnq && b == kSendInitCode && watch.linkUp) {
    watch.collecting = false;
    return Offer::kYapp;
  }
  if (b == ascii::kCr || b == ascii::kLf) {
    const bool ended = watch.collecting && b == ascii::kCr;
    watch.collecting = false;
    watch.lineStart = true;
    if (ended && watch.linkUp && ParseBinHeader(watch.line, watch.header)) return Offer::kBin;
    return Offer::kNone;
  }
  if (watch.lineStart) {
    watch.collecting = true;
    watch.line.clear();
    watch.lineStart = false;
  }
  if (watch.collecting) {
    watch.line += static_cast<char>(b);
    if (watch.line.size() > kLongestHeader || !StartsAs(watch.line, kBinMark))
      watch.collecting = false;
  }
  return Offer::kNone;
}

const BinHeader& OfferedBinHeader() {
  return watch.header;
}

}  // namespace ops
