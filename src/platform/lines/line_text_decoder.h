// What a line in UTF-8 or Latin-1 brings, as the CP437 codes that the serial card is to
// receive: one received byte in, the codes it settles out. Under UTF-8 a character becomes
// its CP437 code, or the stand-in where CP437 has none, and a byte that is no part of valid
// UTF-8 is read as Latin-1 (80h-9Fh as CP1252), so that a station writing Latin-1 reads
// right as well. Under Latin-1 every byte is read so. Control codes stay as they are.
// A byte settles nothing while it leaves a UTF-8 character unfinished, and up to four codes
// when it breaks one off; Flush reads the bytes of an unfinished one as Latin-1.
#pragma once

#include <cstdint>

#include "platform/charset.h"
#include "platform/utf8.h"

namespace pc {

// The codes settled and not yet taken: room for what one byte or one flush settles.
class SettledCodes {
 public:
  bool Empty() const { return first_ == end_; }
  uint8_t Take() {
    const uint8_t code = codes_[first_++];
    if (first_ == end_) first_ = end_ = 0;
    return code;
  }
  void Put(uint8_t code) {
    if (end_ < kRoom) codes_[end_++] = code;
  }

 private:
  static constexpr uint8_t kRoom = 4;
  uint8_t codes_[kRoom] = {};
  uint8_t first_ = 0;
  uint8_t end_ = 0;
};

class LineTextDecoder {
 public:
  explicit LineTextDecoder(Charset charset) : utf8_(charset == Charset::kUtf8) {}

  // Both take an empty `out`, which then has room for all they settle.
  void Feed(uint8_t byte, SettledCodes& out);
  void Flush(SettledCodes& out);
  // A UTF-8 character is unfinished.
  bool Pending() const { return decoder_.Pending(); }

 private:
  bool utf8_;
  Utf8Decoder decoder_;
};

}  // namespace pc
