// KISS framing.
#include "tnc/kiss.h"

namespace tnc {

std::string KissEncode(KissCommand command, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 4);
  out += static_cast<char>(kFend);
  out += static_cast<char>(command);
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b == kFend) {
      out += static_cast<char>(kFesc);
      out += static_cast<char>(kTfend);
    } else if (b == kFesc) {
      out += static_cast<char>(kFesc);
      out += static_cast<char>(kTfesc);
    } else {
      out += c;
    }
  }
  out += static_cast<char>(kFend);
  return out;
}

void KissDecoder::Forget() {
  frame_.clear();
  inFrame_ = false;
  escape_ = false;
  brokenFrame_ = false;
}

bool KissDecoder::Take(uint8_t byte) {
  if (byte == kFend) {
    const bool broken = brokenFrame_ || escape_;
    const bool ended = inFrame_ && (!frame_.empty() || broken);
    inFrame_ = true;
    escape_ = false;
    brokenFrame_ = false;
    if (!ended) return false;  // back-to-back FENDs: no frame between them
    if (broken) {
      ++broken_;
      frame_.clear();
      return false;
    }
    if (static_cast<uint8_t>(frame_[0]) != static_cast<uint8_t>(KissCommand::kData)) {
      ++ignored_;  // another port, or a command for the modem itself
      frame_.clear();
      return false;
    }
    frame_.erase(0, 1);
    return true;
  }
  if (!inFrame_ || brokenFrame_) return false;  // noise before the first FEND, or a lost frame
  if (escape_) {
    escape_ = false;
    if (byte == kTfend) {
      byte = kFend;
    } else if (byte == kTfesc) {
      byte = kFesc;
    } else {
      brokenFrame_ = true;
      return false;
    }
  } else if (byte == kFesc) {
    escape_ = true;
    return false;
  }
  if (frame_.size() >= maxFrameBytes_ + 1) {
    brokenFrame_ = true;
    frame_.clear();
    return false;
  }
  frame_ += static_cast<char>(byte);
  return false;
}

}  // namespace tnc
