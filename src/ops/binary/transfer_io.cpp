// The link as a binary transfer uses it. Every wait rests the host CPU until a byte, a key
// or its deadline, and looks at the keyboard between bytes, so that Esc ends any transfer
// at once.
#include "ops/binary/transfer_io.h"

#include "ascii/control_chars.h"
#include "core/settings.h"
#include "link/serial.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace ops {

namespace {

constexpr uint32_t kOfferSliceMs = 50;
constexpr uint8_t kAltXScanCode = 45;

}  // namespace

bool TransferCancelTyped() {
  if (pc::HostQuitRequested()) return true;
  while (pc::KeysWaiting() > 0) {
    const uint8_t key = pc::ReadKey();
    if (key == ascii::kEscape) return true;
    if (key != pc::kExtendedKey) continue;
    // ALT-X cancels the transfer and ends the program after it; other ALT keys do nothing.
    if (pc::ReadKey() == kAltXScanCode) {
      core::QuitRequested = true;
      return true;
    }
  }
  return false;
}

TransferWait NextTransferByte(uint8_t& b, uint32_t timeoutMs) {
  const uint64_t deadlineUs = pc::NowUs() + uint64_t{timeoutMs} * 1000;
  for (;;) {
    if (TransferCancelTyped()) return TransferWait::kCancelled;
    if (serial::RxCount() > 0) {
      b = serial::ReadByte();
      return TransferWait::kByte;
    }
    if (pc::NowUs() >= deadlineUs) return TransferWait::kTimedOut;
    pc::WakeAt(deadlineUs);
    pc::Idle();
  }
}

TransferSend SendTransferBytes(std::string_view bytes, uint32_t heldLimitMs) {
  for (char c : bytes) {
    const uint64_t giveUpUs = pc::NowUs() + uint64_t{heldLimitMs} * 1000;
    while (!output::SendCharWithin(static_cast<uint8_t>(c), kOfferSliceMs)) {
      if (TransferCancelTyped()) return TransferSend::kCancelled;
      if (pc::NowUs() >= giveUpUs) return TransferSend::kHeld;
    }
  }
  return TransferCancelTyped() ? TransferSend::kCancelled : TransferSend::kSent;
}

bool TransferPause(uint32_t ms) {
  const uint64_t deadlineUs = pc::NowUs() + uint64_t{ms} * 1000;
  while (pc::NowUs() < deadlineUs) {
    if (TransferCancelTyped()) return false;
    pc::WakeAt(deadlineUs);
    pc::Idle();
  }
  return true;
}

}  // namespace ops
