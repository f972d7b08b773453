// The character sets' names and their tables, all made once from the CP437 glyph table, so
// that each way is one look-up on the receive and send paths.
#include "platform/charset.h"

#include <array>

#include "platform/ascii_case.h"
#include "platform/charsets/cp437.h"

namespace pc {

namespace {

constexpr uint8_t kUpperHalf = 0x80;

// CP1252 in 80h-9Fh, where Latin-1 has C1 control codes; the five codes CP1252 leaves open
// stay those control codes (which CP437 does not have either).
constexpr char32_t kCp1252Extras[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  //
};

struct Utf8Bytes {
  char bytes[3] = {};
  uint8_t length = 0;
};

const std::array<Utf8Bytes, 256> kUtf8OfCp437 = [] {
  std::array<Utf8Bytes, 256> table{};
  for (int code = 0; code < 256; ++code) {
    std::string bytes;
    AppendUtf8(code < kUpperHalf ? static_cast<char32_t>(code) : Cp437Glyph(code), bytes);
    Utf8Bytes& entry = table[code];
    entry.length = static_cast<uint8_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) entry.bytes[i] = bytes[i];
  }
  return table;
}();

const std::array<uint8_t, 256> kLatin1OfCp437 = [] {
  std::array<uint8_t, 256> table{};
  for (int code = 0; code < 256; ++code) {
    const char32_t character = code < kUpperHalf ? static_cast<char32_t>(code) : Cp437Glyph(code);
    const bool latin1Has = character < kUpperHalf || (character >= 0xA0 && character <= 0xFF);
    table[code] = latin1Has ? static_cast<uint8_t>(character) : kLatin1StandIn;
  }
  return table;
}();

const std::array<uint8_t, 256> kCp437OfLatin1 = [] {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const bool extra = byte >= 0x80 && byte < 0xA0;
    table[byte] = Cp437Of(extra ? kCp1252Extras[byte - 0x80] : static_cast<char32_t>(byte));
  }
  return table;
}();

bool CharsetByName(std::string_view word, Charset& charset) {
  if (SameIgnoringCase(word, "cp437")) {
    charset = Charset::kCp437;
  } else if (SameIgnoringCase(word, "utf-8") || SameIgnoringCase(word, "utf8")) {
    charset = Charset::kUtf8;
  } else if (SameIgnoringCase(word, "latin-1") || SameIgnoringCase(word, "latin1")) {
    charset = Charset::kLatin1;
  } else {
    return false;
  }
  return true;
}

}  // namespace

const char* CharsetName(Charset charset) {
  switch (charset) {
    case Charset::kUtf8:
      return "utf-8";
    case Charset::kLatin1:
      return "latin-1";
    case Charset::kCp437:
      break;
  }
  return "cp437";
}

std::string LineCharsetProblem(std::string_view word, Charset& charset) {
  if (CharsetByName(word, charset)) return {};
  return "\"" + std::string(word) + "\" ist kein Zeichensatz (cp437, utf-8, latin-1)";
}

std::string FileCharsetProblem(std::string_view word, Charset& charset) {
  Charset named = Charset::kCp437;
  if (CharsetByName(word, named) && named != Charset::kLatin1) {
    charset = named;
    return {};
  }
  return "\"" + std::string(word) + "\" ist kein Zeichensatz f\u00fcr Dateien (cp437, utf-8)";
}

uint8_t Cp437Of(char32_t character) {
  if (character < kUpperHalf) return static_cast<uint8_t>(character);
  uint8_t code = 0;
  return Cp437FromUnicode(character, code) ? code : kCp437StandIn;
}

uint8_t Cp437OfLatin1(uint8_t byte) {
  return kCp437OfLatin1[byte];
}

std::string_view Utf8OfCp437(uint8_t code) {
  const Utf8Bytes& entry = kUtf8OfCp437[code];
  return std::string_view(entry.bytes, entry.length);
}

uint8_t Latin1OfCp437(uint8_t code) {
  return kLatin1OfCp437[code];
}

}  // namespace pc
