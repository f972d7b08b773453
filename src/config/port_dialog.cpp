// ALT-P: the line settings of the TNC port and the editor and log paths, asked one field
// after the other in a pop-up form. The values go straight into Settings; the caller
// reopens the port with them.
#include "config/port_dialog.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "screen/input.h"
#include "screen/popup.h"
#include "screen/video.h"
#include "status/status_line.h"

namespace config {

namespace {

constexpr int kLeft = 6, kTop = 6, kRight = 59, kBottom = 18;
constexpr std::string_view kTitle = " KORVIAN Parameter \x84ndern ";
constexpr uint32_t kFinishedFormShownMs = 1000;

constexpr uint8_t kLineFieldColumn = 22;
constexpr uint8_t kPathFieldColumn = 32;
constexpr uint8_t kBaudRow = 3, kDataBitsRow = 4, kParityRow = 5, kStopBitsRow = 6,
                  kHandshakeRow = 7, kEditorRow = 9, kLogDirRow = 10;

// The texts being edited for the three numeric fields; parity and handshake are shown
// from Settings, so that a rejected letter stays visible until it is replaced.
struct WorkingTexts {
  core::Text Baud;
  core::Text DataBits;
  core::Text Parity;
  core::Text StopBits;
  core::Text Handshake;
};

void DrawFormLine(uint8_t row, std::string_view label, std::string_view value) {
  // The whole row is cleared, column 1 included, so that the end of a longer line above
  // that wrapped onto this row is gone.
  pc::GotoXY(1, row);
  pc::ClrEol();
  pc::GotoXY(2, row);
  pc::WriteText(label);
  pc::WriteText(value);
  pc::WriteText("] :");
}

void DrawParameterForm(const WorkingTexts& texts) {
  const char parity = core::Settings.Parity;
  const char handshake = core::Settings.Handshake;
  DrawFormLine(kBaudRow, "BAUD     :[", texts.Baud.View());
  DrawFormLine(kDataBitsRow, "7 / 8 Bit:[", texts.DataBits.View());
  DrawFormLine(kParityRow, "Parit\x84t  :[", std::string_view(&parity, 1));
  DrawFormLine(kStopBitsRow, "Stopbit  :[", texts.StopBits.View());
  DrawFormLine(kHandshakeRow, "Handshake:[", std::string_view(&handshake, 1));
  DrawFormLine(kEditorRow, "Editor   :[", core::Settings.EditorPath.View());
  DrawFormLine(kLogDirRow, "LOG-Pfad :[", core::Settings.LogDir.View());
}

bool IsOneOf(char c, std::string_view accepted) {
  return accepted.find(c) != std::string_view::npos;
}

// Asks for one field until its number is one of the two accepted values. The whole number
// is compared, so that one beyond a byte (263, 65543) is no value that it would wrap to;
// the byte setting holds the last value typed that it can hold.
void AskSmallNumber(const WorkingTexts& texts, core::Text& text, uint8_t row, uint8_t& setting,
                    int64_t accepted1, int64_t accepted2) {
  int64_t value = 0;
  do {
    DrawParameterForm(texts);
    screen::InputField(text, kLineFieldColumn, row);
    value = TextToValue(text);
    if (value >= 0 && value <= UINT8_MAX) setting = static_cast<uint8_t>(value);
  } while (value != accepted1 && value != accepted2);
}

// Asks for the speed until it is one that the setting can hold, so that 115200 is never
// taken as the 49664 it would wrap to.
void AskSpeed(const WorkingTexts& texts, core::Text& text, uint16_t& setting) {
  int64_t value = 0;
  do {
    DrawParameterForm(texts);
    screen::InputField(text, kLineFieldColumn, kBaudRow);
    value = TextToValue(text);
  } while (value < 0 || value > UINT16_MAX);
  setting = static_cast<uint16_t>(value);
}

// Asks for one field until its first character is one of the accepted letters.
void AskLetter(const WorkingTexts& texts, core::Text& text, uint8_t row, char& setting,
               std::string_view accepted) {
  do {
    DrawParameterForm(texts);
    screen::InputField(text, kLineFieldColumn, row);
    setting = static_cast<char>(text[0]);
  } while (!IsOneOf(setting, accepted));
}

}  // namespace

core::Text NumberToText(uint16_t value) {
  return core::Text(std::to_string(value));
}

int64_t TextToValue(const core::Text& text) {
  std::string_view s = text.View();
  size_t start = s.find_first_not_of(' ');
  int64_t value = 0;
  if (start == std::string_view::npos || !core::ParseNumber(s.substr(start), value)) return 0;
  return value;
}

uint16_t TextToNumber(const core::Text& text) {
  return static_cast<uint16_t>(TextToValue(text));
}

void PortParameterDialog() {
  core::SettingsRecord& settings = core::Settings;
  WorkingTexts texts;
  texts.Baud = NumberToText(settings.Baud);
  texts.DataBits = NumberToText(settings.DataBits);
  texts.Parity = std::string_view(&settings.Parity, 1);
  texts.StopBits = NumberToText(settings.StopBits);
  texts.Handshake = std::string_view(&settings.Handshake, 1);

  screen::PopupWindow window;
  screen::OpenPopup(window, kLeft, kTop, kRight, kBottom, core::Text(kTitle),
                    screen::AttrOf(settings.StatusColors));
  screen::CursorOn();

  // A speed the driver cannot program is the driver's to handle.
  AskSpeed(texts, texts.Baud, settings.Baud);

  AskSmallNumber(texts, texts.DataBits, kDataBitsRow, settings.DataBits, 7, 8);
  AskLetter(texts, texts.Parity, kParityRow, settings.Parity, "GKUgku");
  AskSmallNumber(texts, texts.StopBits, kStopBitsRow, settings.StopBits, 1, 2);
  AskLetter(texts, texts.Handshake, kHandshakeRow, settings.Handshake, "HKShks");

  DrawParameterForm(texts);
  screen::InputField(settings.EditorPath, kPathFieldColumn, kEditorRow);
  DrawParameterForm(texts);
  screen::InputField(settings.LogDir, kPathFieldColumn, kLogDirRow);

  pc::Delay(kFinishedFormShownMs);
  screen::ClosePopup(window);
  status::DrawStatusLine();
}

}  // namespace config
