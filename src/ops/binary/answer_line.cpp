// Lines of answers in the received bytes.
#include "ops/binary/answer_line.h"

#include "ascii/control_chars.h"

namespace ops {

namespace {

constexpr size_t kLongestLine = 255;

}  // namespace

bool CollectAnswerByte(AnswerLine& line, uint8_t b) {
  if (line.complete) {
    line.text.clear();
    line.complete = false;
  }
  if (b == ascii::kLf) return false;
  if (b == ascii::kCr) {
    line.complete = true;
    return true;
  }
  if (line.text.size() < kLongestLine) line.text += static_cast<char>(b);
  return false;
}

}  // namespace ops
