// Placeholder.
#include "macro/keywords.h"
namespace macro {
void NextWord(core::Text&, core::Text&) {}
uint16_t LookupKeyword(const core::Text&) { return kNoMatch; }
}  // namespace macro
