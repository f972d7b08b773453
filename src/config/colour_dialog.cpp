// ALT-F: the four colour pairs of Settings, chosen by letter from a menu and set with a
// chart of every foreground on every background. A new number is stored as soon as it is
// typed; the screen parts that use a pair take it up when they next set their colours.
#include "config/colour_dialog.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/popup.h"
#include "screen/video.h"

namespace config {

namespace {

constexpr int kLeft = 3, kTop = 3, kRight = 75, kBottom = 23;
constexpr std::string_view kTitle = " Farben \x84ndern ";
constexpr uint32_t kClosingMessageMs = 2000;
constexpr int kMenuColumn = 10, kMenuRow = 3;
constexpr int kChartColumn = 1, kChartRow = 5;
constexpr int kForegrounds = 16, kBackgrounds = 8;
constexpr size_t kAnswerCharsUsed = 32;

struct MenuEntry {
  std::string_view Label;
  char Key;               // upper case; its lower case works as well
  core::ColorPair* Pair;  // nullptr: ends the dialog
  const core::ColorPair* ShownIn;
};

// Makes fg the current foreground, as SetColors does, keeping the current background.
void SetForeground(int fg) {
  screen::SetColors(fg, (pc::TextAttr() >> 4) & 0x07);
}

// Makes bg the current background, as SetColors does, keeping the foreground and blink bit.
void SetBackground(int bg) {
  uint8_t attr = pc::TextAttr();
  int fgWithBlink = (attr & 0x0F) + ((attr & 0x80) != 0 ? 16 : 0);
  screen::SetColors(fgWithBlink, bg);
}

void DrawMenu(std::span<const MenuEntry> entries) {
  pc::GotoXY(kMenuColumn, kMenuRow);
  for (const MenuEntry& entry : entries) {
    pc::SetTextAttr(screen::AttrOf(*entry.ShownIn));
    pc::WriteText(entry.Label);
  }
  pc::WriteLn();
}

bool IsKeyOf(uint8_t key, const MenuEntry& entry) {
  const uint8_t upper = static_cast<uint8_t>(entry.Key);
  return key == upper || key == (upper | 0x20);
}

bool IsSeparator(char c) {
  return static_cast<uint8_t>(c) <= ' ';
}

// The first run of characters that are neither blanks nor control characters.
std::string_view FirstWord(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsSeparator(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !IsSeparator(line[end])) ++end;
  return line.substr(start, end - start);
}

}  // namespace

int ReadNumberInRange(int lo, int hi) {
  const int column = pc::WhereX();
  const int row = pc::WhereY();
  for (;;) {
    pc::GotoXY(column, row);
    // An empty line is no answer: reading goes on with the next line, one row lower.
    std::string line;
    std::string_view word;
    do {
      line = pc::ReadLine();
      word = FirstWord(line);
    } while (word.empty());
    int64_t value = 0;
    if (core::ParseNumber(word.substr(0, kAnswerCharsUsed), value) && value >= lo && value <= hi) {
      return static_cast<int>(value);
    }
  }
}

void EditColorPair(int16_t& fg, int16_t& bg) {
  const uint8_t chartAttr = pc::TextAttr();
  pc::WriteText(" 0  1  2  3  4  5  6  7 ");
  pc::WriteText(" 8  9 10 11 12 13 14 15");
  pc::WriteLn();
  for (int b = 0; b < kBackgrounds; ++b) {
    SetBackground(b);
    for (int f = 0; f < kForegrounds; ++f) {
      SetForeground(f);
      pc::WriteText(" X ");
    }
    pc::SetTextAttr(chartAttr);
    pc::WriteChar(' ');
    pc::WriteNumber(b);
    pc::WriteLn();
  }
  pc::WriteLn();
  pc::WriteText(" Textfarbe        0-15 : ");
  fg = static_cast<int16_t>(ReadNumberInRange(0, kForegrounds - 1));
  SetForeground(fg);
  pc::WriteText(" Hintergrundfarbe 0-7  : ");
  bg = static_cast<int16_t>(ReadNumberInRange(0, kBackgrounds - 1));
  SetBackground(bg);
}

void ColourDialog() {
  core::SettingsRecord& settings = core::Settings;
  const MenuEntry entries[] = {
      {"<T>erminal ", 'T', &settings.RxColors, &settings.RxColors},
      {"<K>eyboard ", 'K', &settings.MsgColors, &settings.MsgColors},
      {"<S>tatus ", 'S', &settings.StatusColors, &settings.StatusColors},
      {"<B>efehl ", 'B', &settings.TxColors, &settings.TxColors},
      {"<Q>uit ", 'Q', nullptr, &settings.RxColors},
  };

  screen::PopupWindow window;
  screen::OpenPopup(window, kLeft, kTop, kRight, kBottom, core::Text(kTitle),
                    screen::AttrOf(settings.StatusColors));
  bool done = false;
  while (!done) {
    DrawMenu(entries);
    pc::GotoXY(kChartColumn, kChartRow);
    // Of an extended key the 0 and the scan code come as two keys; a scan code that equals
    // a letter acts as that letter.
    const uint8_t key = pc::ReadKey();
    for (const MenuEntry& entry : entries) {
      if (!IsKeyOf(key, entry)) continue;
      if (entry.Pair == nullptr) {
        done = true;
      } else {
        EditColorPair(entry.Pair->Fg, entry.Pair->Bg);
      }
    }
  }
  pc::ClrScr();
  pc::WriteText("Nicht alle Farben werden sofort aktiviert !");
  pc::Delay(kClosingMessageMs);
  screen::ClosePopup(window);
}

}  // namespace config
