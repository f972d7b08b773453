// Finds the marker glyphs (capital letters A-Z) in what a program writes to its terminal,
// outside escape sequences: the final letters of CSI sequences, charset selections and
// string sequences are the terminal's commands, never glyphs. It keeps its state across
// reads, so a sequence split between two reads is still skipped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

class MarkerScanner {
 public:
  // Calls found(letter) for each marker glyph in the bytes, in order.
  template <typename Found>
  void Scan(const uint8_t* bytes, size_t count, Found&& found) {
    for (size_t i = 0; i < count; ++i) {
      if (Step(bytes[i]) && bytes[i] >= 'A' && bytes[i] <= 'Z') found(static_cast<char>(bytes[i]));
    }
  }

 private:
  enum class State : uint8_t { kGround, kEscape, kCsi, kString, kStringEscape, kOneMore };

  // Whether the byte is a glyph (true) or part of a sequence (false).
  bool Step(uint8_t byte) {
    switch (state_) {
      case State::kGround:
        if (byte == 0x1B) state_ = State::kEscape;
        return byte != 0x1B;
      case State::kEscape:
        if (byte == '[') {
          state_ = State::kCsi;
        } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
          state_ = State::kString;
        } else if (byte == '(' || byte == ')' || byte == '*' || byte == '+' || byte == '#' ||
                   byte == '%' || byte == ' ' || byte == 'O') {
          state_ = State::kOneMore;
        } else {
          state_ = State::kGround;
        }
        return false;
      case State::kCsi:
        if (byte >= 0x40 && byte <= 0x7E) state_ = State::kGround;
        return false;
      case State::kString:
        if (byte == 0x07) state_ = State::kGround;
        if (byte == 0x1B) state_ = State::kStringEscape;
        return false;
      case State::kStringEscape:
        state_ = byte == '\\' ? State::kGround : State::kString;
        return false;
      case State::kOneMore:
        state_ = State::kGround;
        return false;
    }
    return false;
  }

  State state_ = State::kGround;
};

}  // namespace bench
