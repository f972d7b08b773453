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
  // The line was lost at nowUs; heardFrom: its far end had sent something since it was
  // taken up (a far end that accepts and hangs up at once has not).
  virtual void Lost(uint64_t nowUs, bool heardFrom) = 0;
  // Tries to open the line when a try is due; nullptr while it is not back.
  virtual std::unique_ptr<Line> TryOpen(uint64_t nowUs) = 0;
  virtual int PollDescriptor() const = 0;
  virtual uint64_t NextTryUs() const = 0;
  // What the notice says is waited for (the device, the server).
  virtual std::string Waiting() const = 0;
  // A try is under way whose outcome is not known yet (a connection being made).
  virtual bool Trying() const { return false; }
};

class ReturningLine : public Line {
 public:
  // Without a line (nullptr) the line is being opened: its way back looks for it from the
  // first service on, and no loss is reported until a first try has failed.
  ReturningLine(std::unique_ptr<Line> line, std::unique_ptr<LineReturn> way);

  void Apply(const LineParams& params) override;
  void SetModemControl(bool dtr, bool rts) override;
  void SetBreak(bool on) override;
  ModemStatus GetModemStatus() override;
  bool CanTakeBytes() const override;
  void Send(uint8_t byte) override;
  bool SendWhole(std::string_view bytes, size_t mostWaitingBytes) override;
  bool Receive(uint8_t& byte) override;
  uint64_t ArrivedUs(uint64_t nowUs) const override;
  void Service(uint64_t nowUs) override;
  int PollDescriptor() const override;
  void DescriptorReadable() override;
  uint64_t NextEventUs() const override;
  std::string LostNotice() const override;
  // Whether it holds a line now (false while lost or still being opened).
  bool Holds() const { return line_ != nullptr; }

 private:
  void Replay();

  std::unique_ptr<Line> line_;
  std::unique_ptr<LineReturn> way_;
  bool opening_ = false;  // no line yet, and no try has failed
  bool heardFrom_ = false;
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
// The same for a device path or a server, without waiting for it: a server is connected to
// by the way back, and a device path that is not there is waited for as when it is lost.
// nullptr with the reason only for another kind of line or a host that is not found.
std::unique_ptr<ReturningLine> AwaitReturningLine(const std::string& device, uint64_t nowUs,
                                                  std::string& why);

}  // namespace pc
