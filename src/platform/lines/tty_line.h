// A host tty as a line: a real serial port or a pty. Raw 8-bit, non-blocking, CLOCAL; any
// speed; data bits, parity and stop bits; DTR/RTS and CTS/DSR through the modem control
// ioctls (a pty has none: CTS and DSR then read as on); break. The port is held exclusively
// (flock and TIOCEXCL) while open. A device that goes away while open (an unplugged USB
// adapter, a pty whose other end closed) makes the line failed: it takes no bytes (and
// drops what it is given all the same), delivers nothing and is no longer polled (a
// ReturningLine around it then lets it go and opens the device again when it is back). The
// tty's settings are kept in three copies (as found at open, in force, requested next) and
// the ones found are restored at close.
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
  // A byte that the kernel has not taken yet holds the next, so that a line that fails
  // loses at most that one of its own (what the kernel has taken is the host's).
  bool CanTakeBytes() const override { return failure_.empty() && output_.empty(); }
  void Send(uint8_t byte) override;
  bool SendWhole(std::string_view bytes, size_t mostWaitingBytes) override;
  bool Receive(uint8_t& byte) override;
  uint64_t ArrivedUs(uint64_t nowUs) const override;
  void Service(uint64_t nowUs) override;
  // Polled only while the line wants input: bytes read but not yet taken by the card wait
  // for the card (whose RBR only the program frees), not for the descriptor; nor while it
  // rests during a steady stream.
  int PollDescriptor() const override {
    return failure_.empty() && !resting_ && inputPos_ >= input_.size() ? fd_ : -1;
  }
  void DescriptorReadable() override { inputMayWait_ = true; }
  uint64_t NextEventUs() const override { return resting_ ? restEndsUs_ : UINT64_MAX; }
  std::string Failure() const override { return failure_; }

  // For a line wired to a serial card: a steady stream is read in fewer, larger reads.
  // After a read that brought a chunk the descriptor rests: the next read comes with the
  // first service after kStreamRestLeastUs (a wake-up for something else, such as a
  // redraw), at the latest after kStreamRestUs. So the host wakes for the stream a few
  // dozen times a second rather than at every chunk of the adapter; what comes meanwhile
  // waits in the kernel. The bytes read after a rest may have come at any moment of it,
  // and say so (ArrivedUs), so that the card takes them at the line's pace from then
  // rather than spread them out beyond it.
  static constexpr uint64_t kStreamRestLeastUs = 10000;
  static constexpr uint64_t kStreamRestUs = 40000;
  static constexpr size_t kStreamChunk = 32;
  void RestDuringStreams() { restsDuringStreams_ = true; }

  // The settings last asked of the tty (what it reports back may differ: a pty keeps the
  // speed and stop bits but always reports 8 data bits without parity).
  const termios& SettingsRequested() const { return requested_; }

 private:
  TtyLine(int fd, const termios& found, bool hasModemSignals);
  bool SetSettings(const termios& settings);
  void SettingsNotTaken();  // after a setting failed, by errno
  void ReadInput(uint64_t nowUs);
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
  // When the bytes in input_ may have reached the host at the earliest.
  uint64_t inputArrivedUs_ = 0;
  bool restsDuringStreams_ = false;
  bool resting_ = false;
  uint64_t restStartUs_ = 0;
  uint64_t restEndsUs_ = 0;
  std::vector<uint8_t> output_;
  std::string failure_;
};

}  // namespace pc
