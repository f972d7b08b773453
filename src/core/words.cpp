// The word splitter.
#include "core/words.h"

#include <cstdint>

#include "ascii/control_chars.h"

namespace core {

void NextWord(Text& text, Text& word) {
  word = "";
  uint8_t previous = ascii::kBlank;
  for (size_t i = 0; i < text.Length(); ++i) {
    uint8_t c = text[i];
    if (c == ascii::kBlank && previous != ascii::kBlank) {
      // The text keeps the blank that ended the word and everything after it.
      text.Delete(0, i);
      return;
    }
    if (c != ascii::kBlank) word += static_cast<char>(c);
    previous = c;
  }
}

}  // namespace core
