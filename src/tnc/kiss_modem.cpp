// The KISS modem's line: up and down, bytes in, whole frames out.
#include "tnc/kiss_modem.h"

#include <string>

namespace tnc {
namespace {

// A busy modem does not hold the machine up: this many reads at most in one service.
constexpr int kMostReadsAPass = 64;

}  // namespace

KissModem::KissModem(std::unique_ptr<pc::ReturningLine> line) : line_(std::move(line)) {}

RadioFactory KissModem::RadioSide() {
  return [this](const RadioContext& context) {
    ModemPort& port = *this;
    auto radio = std::make_unique<KissRadio>(context, port);
    radio_ = radio.get();
    return radio;
  };
}

// The bytes of each read go to the radio side before the line is looked at again, so that
// a frame cut by the loss of the connection is forgotten, not ended by the next one.
void KissModem::Service(uint64_t nowUs) {
  for (int read = 0; read < kMostReadsAPass; ++read) {
    line_->Service(nowUs);
    FollowLine();
    std::string bytes;
    for (uint8_t byte = 0; line_->Receive(byte);) bytes += static_cast<char>(byte);
    if (bytes.empty()) return;
    radio_->FromModem(bytes);
  }
}

void KissModem::FollowLine() {
  if (line_->Holds() == up_) return;
  up_ = line_->Holds();
  if (up_) {
    radio_->ModemUp();
  } else {
    radio_->ModemDown();
  }
}

void KissModem::Write(std::string_view frame) {
  if (!line_->SendWhole(frame, kMostWaitingBytes)) ++refused_;
}

}  // namespace tnc
