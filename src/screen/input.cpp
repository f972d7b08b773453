// One-line answers on the console's line editing: the typed line replaces the caller's
// value, an empty line keeps it.
#include "screen/input.h"

#include "platform/console.h"

namespace screen {

namespace {

void ReadInto(core::Text& text) {
  const core::Text typed = std::string_view(pc::ReadLine());
  if (!typed.Empty()) text = typed;
}

}  // namespace

void InputLine(core::Text& text, uint8_t column) {
  pc::GotoXY(column, pc::WhereY());
  ReadInto(text);
}

void InputField(core::Text& text, uint8_t column, uint8_t row) {
  pc::GotoXY(column, row);
  ReadInto(text);
}

}  // namespace screen
