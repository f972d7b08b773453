// A host tty as a line: a real serial port or a pty. Raw 8-bit, non-blocking, CLOCAL; any
// speed; data bits, parity and stop bits; DTR/RTS and CTS/DSR through the modem control
// ioctls (a pty has none: CTS and DSR then read as on); break. The port is held exclusively
// (flock and TIOCEXCL) while open. A device that goes away while open (an unplugged USB
// adapter, a pty whose other end closed) makes the line failed: it drops what is sent,
// delivers nothing and is no longer polled (a ReturningLine around it then lets it go and
// opens the device again when it is back). The tty's settings are kept in three copies
// (as found at open, in force, requested next) and the ones found are restored at close.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/line.h"

namespace pc {

class TtyLine : public Line {
 public:
  // nullptr with the reason (German) when the device cannot be opened.
  static std::unique_ptr<TtyLine> Open(const std::string& path, std::string& why);
  ~TtyLine() override;
  TtyLine(const TtyLine&) = delete;
  TtyLine& operator=(const TtyLine&) = delete;

  void Apply(const LineParams& params) override;
  void SetModemControl(bool dtr, bool rts) override;
  void SetBreak(bool on) override;
  ModemStatus GetModemStatus() override;
  void Send(uint8_t byte) override;
  bool Receive(uint8_t& byte) override;
  void Service(uint64_t nowUs) override;
  // Polled only while the line wants input: bytes read but not yet taken by the card wait
  // for the card (whose RBR only the program frees), not for the descriptor.
  int PollDescriptor() const override {
    return failure_.empty() && inputPos_ >= input_.size() ? fd_ : -1;
  }
  void DescriptorReadable() override { inputMayWait_ = true; }
  std::string Failure() const override { return failure_; }

  // The settings last asked of the tty (what it reports back may differ: a pty keeps the
  // speed and stop bits but always reports 8 data bits without parity).
  const termios& SettingsRequested() const { return requested_; }

 private:
  TtyLine(int fd, const termios& found, bool hasModemSignals);
  bool SetSettings(const termios& settings);
  void ReadInput();
  void FlushOutput();
  void Fail();

  int fd_ = -1;
  termios found_{};
  termios inForce_{};
  termios requested_{};
  bool hasModemSignals_ = false;
  std::vector<uint8_t> input_;
  size_t inputPos_ = 0;
  // Whether the kernel may hold input: false after a read found less than a chunk, until
  // the wait finds the descriptor readable again.
  bool inputMayWait_ = true;
  std::vector<uint8_t> output_;
  std::string failure_;
};

}  // namespace pc
