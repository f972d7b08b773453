// The program's only word splitter, used by the macro language and the settings file.
#pragma once

#include "core/text.h"

namespace core {

// Takes the first blank-delimited word of text into word, skipping leading blanks; only
// the blank (code 32) separates words. When a blank follows the word, everything before
// that blank is deleted from text; when none follows, text is left unchanged.
void NextWord(Text& text, Text& word);

}  // namespace core
