// Notices of the virtual PC for the user: a line that is lost, and what later parts of
// the machine have to say while the program runs. The renderer draws them over the top
// rows of the host terminal, one row each, the oldest at the top; they never go into
// video memory, so when a notice goes, the screen is again exactly as the program wrote
// it. There is one notice per kind and port at a time.
#pragma once

#include <string>
#include <vector>

namespace pc {

enum class NoticeKind {
  kLineLost,  // a line's far end is gone: the line's own words
};

// Shows the notice (UTF-8, one row), or puts the new text in its place.
void ShowNotice(NoticeKind kind, int com, std::string text);
void ClearNotice(NoticeKind kind, int com);

// The texts shown now, the oldest first.
const std::vector<std::string>& NoticeTexts();

}  // namespace pc
