// The lines a binary transfer waits for in the received bytes ("#OK#", "#NO#...",
// "#ABORT#"): bytes collected up to a CR, LF dropped, at most a line's worth kept.
#pragma once

#include <cstdint>
#include <string>

namespace ops {

struct AnswerLine {
  std::string text;
  bool complete = false;
};

// Takes one received byte; true when it ends a line (text then holds it, until the next
// byte begins a new one).
bool CollectAnswerByte(AnswerLine& line, uint8_t b);

}  // namespace ops
