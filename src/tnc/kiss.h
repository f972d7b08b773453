// KISS framing between the TNC and a KISS modem: a frame is FEND, a command byte (port in
// the high nibble, command in the low), the data with FEND and FESC escaped, FEND. Data
// frames (command 0) on port 0 carry AX.25 frames; the TNC sends parameters (TXDELAY,
// PERSIST, SLOTTIME, FULLDUP) as commands 1, 2, 3 and 5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tnc {

constexpr uint8_t kFend = 0xC0;
constexpr uint8_t kFesc = 0xDB;
constexpr uint8_t kTfend = 0xDC;
constexpr uint8_t kTfesc = 0xDD;

enum class KissCommand : uint8_t {
  kData = 0,
  kTxDelay = 1,
  kPersist = 2,
  kSlotTime = 3,
  kFullDuplex = 5
};

// A frame for port 0: FEND, the command, the escaped bytes, FEND.
std::string KissEncode(KissCommand command, std::string_view bytes);

// The receiving half: keeps its state between calls, so a frame split across reads
// decodes as one (until Forget). Frames longer than the limit, and frames with an FESC not
// followed by TFEND or TFESC, are dropped whole and counted; frames for other ports and
// other commands are ignored and counted.
class KissDecoder {
 public:
  explicit KissDecoder(size_t maxFrameBytes) : maxFrameBytes_(maxFrameBytes) {}

  // Calls onFrame(std::string_view) for every data frame of port 0.
  template <typename OnFrame>
  void Feed(std::string_view bytes, OnFrame onFrame) {
    for (char c : bytes) {
      if (!Take(static_cast<uint8_t>(c))) continue;
      onFrame(std::string_view(frame_));
      frame_.clear();
    }
  }

  // Forgets a frame begun and not ended: its bytes came over a connection that is gone, and
  // KISS carries no checksum to tell a piece from a whole frame. The next frame starts at
  // the next FEND.
  void Forget();

  size_t Broken() const { return broken_; }
  size_t Ignored() const { return ignored_; }

 private:
  // True when the byte completed a data frame for port 0 (then in frame_).
  bool Take(uint8_t byte);

  size_t maxFrameBytes_;
  std::string frame_;  // the command byte first, then the data
  bool inFrame_ = false;
  bool escape_ = false;
  bool brokenFrame_ = false;
  size_t broken_ = 0;
  size_t ignored_ = 0;
};

}  // namespace tnc
