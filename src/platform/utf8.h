// UTF-8 as the host writes it: what a lead byte announces, which second bytes may follow it,
// and a decoder that takes one byte at a time, so that a character split between two reads
// decodes whole. A byte that cannot go on with the bytes held, or that can start nothing, is
// no part of valid UTF-8: the decoder hands such bytes out one by one as strays (what they
// mean is its user's business), and the byte that broke off a sequence starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// The length of the character a byte starts: 1 for ASCII, 2 to 4 for a lead byte, 0 for a
// byte that cannot start one (a continuation byte, C0h, C1h, F5h-FFh).
constexpr size_t Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the byte may follow the lead byte: a continuation byte, and none that would make
// an overlong form, a surrogate or a code point beyond U+10FFFF.
constexpr bool Utf8ValidSecond(uint8_t lead, uint8_t second) {
  if (second < 0x80 || second > 0xBF) return false;
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second <= 0x8F;
  return true;
}

constexpr bool Utf8Continuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The sink gets, in the order of the input, sink.Character(char32_t) for every character
// (ASCII and control codes included) and sink.Stray(uint8_t) for every byte that is no part
// of valid UTF-8.
class Utf8Decoder {
 public:
  template <class Sink>
  void Feed(uint8_t byte, Sink& sink) {
    if (held_ == 0) return Start(byte, sink);
    const bool continues = held_ == 1 ? Utf8ValidSecond(bytes_[0], byte) : Utf8Continuation(byte);
    if (!continues) {
      Flush(sink);
      return Start(byte, sink);
    }
    character_ = character_ << 6 | (byte & 0x3F);
    if (held_ + 1 == length_) {
      held_ = 0;
      sink.Character(character_);
      return;
    }
    bytes_[held_++] = byte;
  }

  // The bytes of an unfinished character, each as a stray.
  template <class Sink>
  void Flush(Sink& sink) {
    const uint8_t held = held_;
    held_ = 0;
    for (uint8_t i = 0; i < held; ++i) sink.Stray(bytes_[i]);
  }

  bool Pending() const { return held_ > 0; }

 private:
  template <class Sink>
  void Start(uint8_t byte, Sink& sink) {
    if (byte < 0x80) return sink.Character(byte);
    length_ = static_cast<uint8_t>(Utf8Length(byte));
    if (length_ == 0) return sink.Stray(byte);
    character_ = byte & (0xFF >> (length_ + 1));
    bytes_[0] = byte;
    held_ = 1;
  }

  uint8_t bytes_[3] = {};  // the bytes of the unfinished character
  uint8_t held_ = 0;
  uint8_t length_ = 0;  // of the character being decoded
  char32_t character_ = 0;
};

}  // namespace pc
