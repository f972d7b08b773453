// The word splitter.
#include "core/words.h"

#include <cstdint>

namespace core {

namespace {

constexpr uint8_t kBlank = 32;

}  // namespace

void NextWord(Text& text, Text& word) {
  word = "";
  uint8_t previous = kBlank;
  for (size_t i = 0; i < text.Length(); ++i) {
    uint8_t c = text[i];
    if (c == kBlank && previous != kBlank) {
      // The text keeps the blank that ended the word and everything after it.
      text.Delete(0, i);
      return;
    }
    if (c != kBlank) word += static_cast<char>(c);
    previous = c;
  }
}

}  // namespace core
