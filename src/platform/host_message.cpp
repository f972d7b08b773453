// Host messages with their control characters shown as \xNN.
#include "platform/host_message.h"

#include <cstdint>
#include <cstdio>

#include "ascii/control_chars.h"

namespace pc {

namespace {

constexpr uint8_t kC1Lead = 0xC2;  // UTF-8 of U+0080..U+00BF; U+0080..U+009F are C1
constexpr uint8_t kFirstNonC1Trail = 0xA0;

bool IsTrail(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 character at text[at] that is no control character,
// or 0.
size_t PrintableLengthAt(std::string_view text, size_t at) {
  const uint8_t lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) return lead >= ascii::kFirstPrintable && lead != ascii::kDel ? 1 : 0;
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(text[at + i]);
    if (!IsTrail(b)) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and codes beyond U+10FFFF are no valid characters.
  static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return 0;
  }
  if (lead == kC1Lead && static_cast<uint8_t>(text[at + 1]) < kFirstNonC1Trail) return 0;
  return length;
}

}  // namespace

std::string ShowControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = PrintableLengthAt(text, at);
    if (length > 0) {
      shown.append(text.substr(at, length));
      at += length;
      continue;
    }
    const uint8_t b = static_cast<uint8_t>(text[at++]);
    shown += "\\x";
    shown.push_back(kHex[b >> 4]);
    shown.push_back(kHex[b & 0x0F]);
  }
  return shown;
}

void PrintHostMessage(std::string_view text) {
  const std::string line = "KORVIAN: " + ShowControls(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace pc
