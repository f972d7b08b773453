// A line that comes back: it holds a host line (a tty, a network serial server), and when
// that line fails it lets it go (its descriptor, lock and settings with it), reports the
// loss, and opens it again when its way back (LineReturn) finds it there, with the
// settings the card gave last: speed and framing, DTR and RTS, break. Meanwhile the card
// sees a pulled cable: nothing arrives, CTS and DSR are off, and the line takes no bytes,
// so that what the program sends waits in the card and goes on where it stopped once the
// line is back. Nothing is invented on the way: no byte, no XON.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line.h"

namespace pc {

// How a lost line is found again. The waits are the line's own events: a descriptor to
// poll and the time of the next try, so that waiting costs nothing in between.
class LineReturn {
 public:
  virtual ~LineReturn() = default;
  // The line was lost at nowUs.
  virtual void Lost(uint64_t nowUs) = 0;
  // Tries to open the line when a try is due; nullptr while it is not back.
  virtual std::unique_ptr<Line> TryOpen(uint64_t nowUs) = 0;
  virtual int PollDescriptor() const = 0;
  virtual uint64_t NextTryUs() const = 0;
  // What the notice says is waited for (the device, the server).
  virtual std::string Waiting() const = 0;
};

class ReturningLine : public Line {
 public:
  ReturningLine(std::unique_ptr<Line> line, std::unique_ptr<LineReturn> way);

  void Apply(const LineParams& params) override;
  void SetModemControl(bool dtr, bool rts) override;
  void SetBreak(bool on) override;
  ModemStatus GetModemStatus() override;
  bool CanTakeBytes() const override;
  void Send(uint8_t byte) override;
  bool Receive(uint8_t& byte) override;
  uint64_t ArrivedUs(uint64_t nowUs) const override;
  void Service(uint64_t nowUs) override;
  int PollDescriptor() const override;
  void DescriptorReadable() override;
  uint64_t NextEventUs() const override;
  std::string LostNotice() const override;

 private:
  void Replay();

  std::unique_ptr<Line> line_;
  std::unique_ptr<LineReturn> way_;
  bool paramsGiven_ = false;
  LineParams params_;
  bool controlGiven_ = false;
  bool dtr_ = false;
  bool rts_ = false;
  bool break_ = false;
};

// The line a device text names, opened now for card com (nullptr with the reason, as
// OpenLine), and made to come back when it is a device path or a server.
std::unique_ptr<Line> OpenReturningLine(const std::string& device, std::string& why, int com = 0);

}  // namespace pc
