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

struct OfferWatch {
  bool lineStart = true;
  bool collecting = false;
  std::string line;
  uint8_t previous = 0;
  BinHeader header;
};
OfferWatch watch;

}  // namespace

void ResetOfferWatch() {
  watch = OfferWatch{};
}

Offer NoteOfferByte(uint8_t b) {
  const uint8_t previous = std::exchange(watch.previous, b);
  if (previous == kEnq && b == kSendInitCode) {
    watch.collecting = false;
    return Offer::kYapp;
  }
  if (b == ascii::kCr || b == ascii::kLf) {
    const bool ended = watch.collecting && b == ascii::kCr;
    watch.collecting = false;
    watch.lineStart = true;
    if (ended && ParseBinHeader(watch.line, watch.header)) return Offer::kBin;
    return Offer::kNone;
  }
  if (watch.lineStart) {
    watch.collecting = true;
    watch.line.clear();
    watch.lineStart = false;
  }
  if (watch.collecting) {
    watch.line += static_cast<char>(b);
    const size_t known = std::min(watch.line.size(), kBinMark.size());
    if (watch.line.compare(0, known, kBinMark, 0, known) != 0 || watch.line.size() > kLongestHeader)
      watch.collecting = false;
  }
  return Offer::kNone;
}

const BinHeader& OfferedBinHeader() {
  return watch.header;
}

}  // namespace ops
