// Code page 437, the PC's character set, and Unicode: the glyph of every one of the 256
// codes (the control codes 01h-1Fh and 7Fh have glyphs too, such as 0Eh the musical note),
// and the way back for the characters a host keyboard types.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The Unicode character that shows the CP437 code; 00h shows as a blank.
char32_t Cp437Glyph(uint8_t code);

// The CP437 code 80h-FFh of a typed Unicode character, if CP437 has one. Characters below
// 80h are not looked up: ASCII is itself, and the control glyphs must not become controls.
bool Cp437FromUnicode(char32_t character, uint8_t& code);

// Appends the UTF-8 bytes of a character.
void AppendUtf8(char32_t character, std::string& out);

}  // namespace pc
