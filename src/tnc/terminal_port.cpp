// The TNC's serial port towards the terminal.
#include "tnc/terminal_port.h"

namespace tnc {

void TerminalPort::SetDataBits(int dataBits) {
  dataMask_ = dataBits >= 8 ? 0xFF : static_cast<uint8_t>((1u << dataBits) - 1);
}

void TerminalPort::Write(std::string_view bytes) {
  for (char c : bytes) queue_.push_back(static_cast<uint8_t>(c));
}

bool TerminalPort::Take(uint64_t nowUs, uint8_t& byte) {
  if (!rts_ || nowUs < nextFreeUs_) return false;
  if (flowChar_) {
    byte = *flowChar_;
    flowChar_.reset();
  } else if (!stoppedByTerminal_ && !queue_.empty()) {
    byte = queue_.front();
    queue_.pop_front();
  } else {
    return false;
  }
  byte &= dataMask_;
  nextFreeUs_ = nowUs + charTimeUs_;
  return true;
}

uint64_t TerminalPort::NextOutputUs() const {
  if (!rts_) return UINT64_MAX;
  if (!flowChar_ && (stoppedByTerminal_ || queue_.empty())) return UINT64_MAX;
  return nextFreeUs_;
}

void TerminalPort::ReportFill(size_t bufferedBytes, size_t capacityBytes, bool software) {
  const size_t stopAt = capacityBytes * 3 / 4;
  const size_t goOnAt = capacityBytes / 4;
  if (stopping_ == Stopping::kNo && bufferedBytes >= stopAt) {
    stopping_ = software ? Stopping::kByXoff : Stopping::kByCts;
    if (software) {
      flowChar_ = ascii::kXoff;
    } else {
      cts_ = false;
    }
  } else if (stopping_ != Stopping::kNo && bufferedBytes <= goOnAt) {
    if (stopping_ == Stopping::kByXoff) {
      flowChar_ = ascii::kXon;
    } else {
      cts_ = true;
    }
    stopping_ = Stopping::kNo;
  }
}

}  // namespace tnc
