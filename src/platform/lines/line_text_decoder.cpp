// The received bytes of a line in UTF-8 or Latin-1 as CP437 codes.
#include "platform/lines/line_text_decoder.h"

namespace pc {

namespace {

// Characters as their CP437 codes; bytes that are no part of valid UTF-8 read as Latin-1.
struct ToCp437 {
  SettledCodes& out;
  void Character(char32_t character) { out.Put(Cp437Of(character)); }
  void Stray(uint8_t byte) { out.Put(Cp437OfLatin1(byte)); }
};

}  // namespace

void LineTextDecoder::Feed(uint8_t byte, SettledCodes& out) {
  if (!utf8_) return out.Put(Cp437OfLatin1(byte));
  ToCp437 sink{out};
  decoder_.Feed(byte, sink);
}

void LineTextDecoder::Flush(SettledCodes& out) {
  ToCp437 sink{out};
  decoder_.Flush(sink);
}

}  // namespace pc
