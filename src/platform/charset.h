// The character sets that the host side may give a line or the station's files instead of
// the program's CP437: their names, and each character's way between CP437 and them. The
// program always sees CP437; these sets are what today's stations and editors use. Control
// codes 00h-1Fh and 7Fh are the same byte in every set and never change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

enum class Charset : uint8_t { kCp437, kUtf8, kLatin1 };

// "cp437", "utf-8", "latin-1".
const char* CharsetName(Charset charset);

// A line's set by its name, in any case ("utf8" and "latin1" also do): empty when the word
// names one, otherwise what is wrong (German).
std::string LineCharsetProblem(std::string_view word, Charset& charset);
// The same for the station's files, which are CP437 or UTF-8.
std::string FileCharsetProblem(std::string_view word, Charset& charset);

// What stands for a character CP437 lacks: FEh, the small square.
constexpr uint8_t kCp437StandIn = 0xFE;
// What a line in Latin-1 gets for a CP437 character that Latin-1 lacks.
constexpr uint8_t kLatin1StandIn = '?';

// The CP437 code of a character: ASCII and the control codes as they are, the rest looked up
// in CP437's upper half; the stand-in where CP437 has none.
uint8_t Cp437Of(char32_t character);
// The CP437 code of a byte read as Latin-1, 80h-9Fh as CP1252 has them (the euro sign, the
// typographic quotes and dashes ...); the stand-in where CP437 has no such character.
uint8_t Cp437OfLatin1(uint8_t byte);

// The UTF-8 bytes of a CP437 code: one to three.
std::string_view Utf8OfCp437(uint8_t code);
// The Latin-1 byte of a CP437 code, or the Latin-1 stand-in.
uint8_t Latin1OfCp437(uint8_t code);

}  // namespace pc
