// The program's one number syntax, shared by the settings file, the port dialog, the colour
// dialog and the macro DELAY statement: an optional sign (+ or -), then decimal digits, or
// "$" and hexadecimal digits in either case, and nothing else.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// True when the whole of s is a number of that form; value then holds it. Values beyond
// 32 bits are not numbers.
bool ParseNumber(std::string_view s, int64_t& value);

}  // namespace core
