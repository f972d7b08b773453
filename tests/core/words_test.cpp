// The word splitter.
#include "core/words.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

struct SplitCase {
  std::string text;
  std::string word;
  std::string textAfter;
};

TEST(NextWord, TakesTheFirstBlankDelimitedWordAndKeepsTheRestFromItsBlank) {
  const std::string longLine = "SEND:" + std::string(250, 'x');
  const SplitCase cases[] = {
      {"  ABC  DEF", "ABC", "  DEF"},
      {"ABC", "ABC", "ABC"},  // no blank after the word: the text stays as it is
      {"   ", "", "   "},
      {"", "", ""},
      {"  ABC", "ABC", "  ABC"},
      {"A B", "A", " B"},
      {"SEND: Hallo ", "SEND:", " Hallo "},
      {"SEND:Hallo", "SEND:Hallo", "SEND:Hallo"},
      {"a\tb c", "a\tb", " c"},  // only the blank separates words
      {longLine, longLine, longLine},
  };
  for (const SplitCase& c : cases) {
    Text text(c.text);
    Text word = "stale";
    NextWord(text, word);
    EXPECT_EQ(word.Str(), c.word) << '"' << c.text << '"';
    EXPECT_EQ(text.Str(), c.textAfter) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace core
