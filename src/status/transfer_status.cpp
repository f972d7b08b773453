// Row 25 during a binary transfer, e.g. "<< PROG.ZIP  12345 von 65536 Bytes  1043 bit/s".
#include "status/transfer_status.h"

#include "core/settings.h"
#include "platform/console.h"
#include "screen/popup.h"
#include "screen/video.h"

namespace status {

namespace {

constexpr int kStatusRow = 25;
constexpr int kClearedColumns = 79;  // column 80 is never written, so the row never scrolls
constexpr size_t kShownNameChars = 30;

}  // namespace

void DrawTransferStatus(std::string_view name, uint32_t done, uint32_t total,
                        uint32_t bitsPerSecond) {
  const uint16_t windowTopLeft = pc::WindowMin();
  const uint16_t windowBottomRight = pc::WindowMax();
  const uint8_t attr = pc::TextAttr();
  const int column = pc::WhereX();
  const int row = pc::WhereY();

  screen::SetColors(core::Settings.StatusColors.Fg, core::Settings.StatusColors.Bg);
  pc::Window(1, kStatusRow, 80, kStatusRow);
  for (int i = 0; i < kClearedColumns; ++i) pc::WriteChar(' ');
  pc::GotoXY(1, 1);
  pc::WriteText("<< ");
  pc::WriteText(name.substr(0, kShownNameChars));
  pc::WriteText("  ");
  pc::WriteNumber(static_cast<long>(done));
  pc::WriteText(" von ");
  pc::WriteNumber(static_cast<long>(total));
  pc::WriteText(" Bytes  ");
  pc::WriteNumber(static_cast<long>(bitsPerSecond));
  pc::WriteText(" bit/s");

  screen::SetWindowFromCorners(windowTopLeft, windowBottomRight);
  pc::SetTextAttr(attr);
  pc::GotoXY(column, row);
}

}  // namespace status
