// The macro language's keyword table: LookupKeyword maps a word to its statement number and
// sends the control-character words (<^A> .. <^Z>) itself.
#include "macro/keywords.h"

#include <string_view>

#include "output/output.h"

namespace macro {

namespace {

struct KeywordEntry {
  std::string_view keyword;
  KeywordId id;
};

// Searched in this order; keywords are stored in upper case, colon included.
constexpr KeywordEntry kKeywordTable[] = {
    {"SEND:", kSend},          {"BREAK:", kBreak},
    {"BELL:", kBell},          {"LOG:", kLog},
    {"LOG-ON:", kLogOn},       {"LOG-OFF:", kLogOff},
    {"PROMPT:", kPrompt},      {"IF:", kIf},
    {"THEN:", kThen},          {"ELSE:", kElse},
    {"TRANSMIT:", kTransmit},  {"WAITFOR:", kWaitFor},
    {"<CR>", kCarriageReturn}, {"DELAY:", kDelay},
    {"SENDBIN:", kSendBin},    {"SENDYAPP:", kSendYapp},
};

core::Text UpperCaseAscii(const core::Text& word) {
  core::Text upper(word);
  for (size_t i = 0; i < upper.Length(); ++i) {
    if (upper[i] >= 'a' && upper[i] <= 'z') upper.Set(i, static_cast<uint8_t>(upper[i] - 32));
  }
  return upper;
}

// "<^X>" with X a letter A..Z at the start of the word; whatever follows is ignored.
bool IsControlWord(const core::Text& upper) {
  return upper.Length() >= 4 && upper[0] == '<' && upper[1] == '^' && upper[2] >= 'A' &&
         upper[2] <= 'Z' && upper[3] == '>';
}

}  // namespace

uint16_t LookupKeyword(const core::Text& word) {
  core::Text upper = UpperCaseAscii(word);
  if (IsControlWord(upper)) {
    output::SendControl(static_cast<char>(upper[2]));
    return kControlSent;
  }
  for (const KeywordEntry& entry : kKeywordTable) {
    if (upper == entry.keyword) return entry.id;
  }
  return upper.Empty() ? kNoWord : kNoMatch;
}

}  // namespace macro
