// What the host terminal shows of the PC's screen. Live, that is the screen itself; on a
// terminal of fewer than 25 rows the status line (row 25) stays in the bottom row and the
// rows above show the part of rows 1..24 that holds the cursor. While the user pages back
// (the scrollback view), the rows that scrolled out of the terminal window and the window's
// own rows take the place of rows 1..24, under a mark in the top right corner. A notice that
// the terminal is smaller than 80x25 is drawn over the top row for a while.
//
// Everything here is drawn into a frame of its own, never into video memory, so the
// program's screen is the same whatever the view shows, and the program never learns of it.
//
//   host key (host_keys.h)       the view
//   page back / forward          a screenful of rows back / forward, live again at the end
//   row back / forward           one row
//   oldest                       the oldest row kept
//   live                         the live screen
//   search                       a prompt over the top row for a text to look for in the
//                                rows above the view, newest first: Enter finds it (an
//                                empty text: the one looked for last, further back), Esc
//                                closes the prompt
//   Esc while paging             the live screen; the Esc goes no further
//   any other key while paging   the live screen, and the key goes on to the program
//
// The program brings the live screen back by itself when it touches video memory (a saved
// screen, a pop-up), opens a window other than the terminal window, or reads a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace pc {

class RowHistory;

// The console's state as the view needs it. Rows and columns are absolute and 0-based.
struct ViewSource {
  const uint8_t* cells = nullptr;
  const RowHistory* history = nullptr;
  int cursorColumn = 0;
  int cursorRow = 0;
  bool cursorShown = true;
  int windowTop = 0;
  int windowBottom = kScreenRows - 1;
  bool terminalWindow = true;  // the active window keeps what scrolls out of it
  uint64_t written = 0;        // codes written to the screen so far
};

struct Frame {
  const uint8_t* cells = nullptr;
  int cursorColumn = 0;
  int cursorRow = 0;
  bool cursorVisible = false;
};

class ScreenView {
 public:
  // The host terminal's size. The first time it is smaller than 80x25 the notice is shown;
  // while it is shown it names the size the terminal has now, and it goes once the
  // terminal is large enough.
  void SetTerminalSize(int rows, int columns, uint64_t nowUs);

  // Takes the view's own keys out of decoded key codes and acts on them, in order; while
  // paging, an Esc ends it and is taken too, any other key ends it and stays. Any key
  // takes the size notice away.
  void TakeHostKeys(std::vector<uint8_t>& codes, const ViewSource& source);
  void ShowLive();
  bool Paging() const { return paging_; }

  // The frame to draw: the console's own cells when nothing differs from them, else the
  // view's frame. Valid until the next call.
  Frame Compose(const ViewSource& source);
  // The passing of time: the notice ends when its time is up.
  void Tick(uint64_t nowUs);
  // How long until the frame changes by itself (the notice ends), or UINT64_MAX.
  uint64_t UsUntilChange(uint64_t nowUs) const;

 private:
  // Screen rows the terminal shows above the status line.
  int ShownRows() const;
  // The first of rows 1..24 (0-based) that the live view shows.
  int FirstLiveRow(const ViewSource& source) const;
  // The number of the top row of the live view, counting the history's rows first.
  uint64_t LiveTop(const ViewSource& source) const;
  void Move(uint8_t hostKey, const ViewSource& source);
  void StartPaging(const ViewSource& source);
  // A key while the search prompt is open.
  void SearchKey(const uint8_t* key, size_t length, const ViewSource& source);
  void RunSearch(const ViewSource& source);
  void DrawSearch(Frame& frame, uint64_t top, int shown);
  // The row of a number: a kept row, a row of the screen after them, or nullptr.
  static const uint8_t* RowOf(const ViewSource& source, uint64_t number);
  void CopyRows(const ViewSource& source, uint64_t top, int shown);
  void DrawOver(int row, int column, const std::string& cp437Text);
  void Highlight(int row, int column, int length);
  void DrawMark(uint64_t rowsBack, bool moreArrived);

  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  bool paging_ = false;
  uint64_t top_ = 0;             // while paging: the number of the top row shown
  uint64_t writtenAtStart_ = 0;  // the console's count when paging began
  bool noticeGiven_ = false;
  bool noticeShown_ = false;
  uint64_t noticeUntilUs_ = 0;
  std::string notice_;  // CP437
  struct Search {
    bool prompting = false;
    std::string text;  // CP437, as typed
    std::string last;  // what was looked for last
    bool notFound = false;
    bool found = false;  // the match is at row, column
    uint64_t row = 0;
    int column = 0;
  };
  Search search_;
  uint8_t frame_[kVideoBytes] = {};
};

namespace internal {

// The view that the host terminal shows.
ScreenView& HostView();
// The console's state for it (console.cpp).
ViewSource ConsoleViewSource();

// Back to power-on: cells blank in 07h, mode 3, whole-screen window, cursor at the top
// left and visible (the console's reset hook).
void ResetConsole();
// The cell memory, and the cursor's row as an absolute 0-based row of the 80x25 screen
// (what the host leaves on its terminal at the end).
const uint8_t* ScreenCells();
int CursorRow();
bool CursorShown();

}  // namespace internal

}  // namespace pc
