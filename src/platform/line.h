// A line is what a serial card is wired to: a host tty, a network serial server, the TNC
// simulator, a memory line for tests, a loopback plug. The card knows registers and timing;
// a line knows the host. Lines never see registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct LineParams {
  uint32_t baud = 9600;  // bit/s (115200 / divisor)
  int dataBits = 8;      // 5..8
  char parity = 'N';     // 'N', 'O', 'E', 'M' (mark), 'S' (space)
  int stopBits = 1;      // 1 or 2
  bool operator==(const LineParams&) const = default;
};

// How long one character takes on the wire: start bit, data, parity, stop bits. In whole
// microseconds rounded up, and exactly to the nanosecond for pacing a long stream.
inline uint64_t CharTimeNs(const LineParams& params) {
  uint64_t bits = 1 + params.dataBits + (params.parity == 'N' ? 0 : 1) + params.stopBits;
  uint64_t baud = params.baud > 0 ? params.baud : 1;
  return bits * 1000000000 / baud;
}
inline uint64_t CharTimeUs(const LineParams& params) {
  return (CharTimeNs(params) + 999) / 1000;
}

// Whether a piece of bytes may join the output waiting in a line (SendWhole): always while
// nothing waits, otherwise while no more than mostWaitingBytes would then wait.
inline bool FitsWhole(size_t waitingBytes, size_t bytes, size_t mostWaitingBytes) {
  return waitingBytes == 0 || waitingBytes + bytes <= mostWaitingBytes;
}

struct ModemStatus {
  bool cts = true;
  bool dsr = true;
};

class Line {
 public:
  virtual ~Line() = default;

  // Framing and speed, applied when the card's divisor or LCR change.
  virtual void Apply(const LineParams& params) = 0;
  // DTR and RTS as the card's MCR drives them.
  virtual void SetModemControl(bool dtr, bool rts) = 0;
  virtual void SetBreak(bool on) = 0;
  virtual ModemStatus GetModemStatus() = 0;

  // Whether the line takes a byte now: false while it still holds one that the host has
  // not taken, while its far end is lost, and once it has failed. The card's transmitter
  // stays busy meanwhile, so that no byte is dropped. A line that wraps another passes the
  // other's answer on.
  virtual bool CanTakeBytes() const { return true; }
  // One byte out. The card sends only while CanTakeBytes says so; a failed line drops what
  // it is given all the same.
  virtual void Send(uint8_t byte) = 0;
  // The bytes out in one piece, or none of them (false), so that a frame of a protocol
  // never goes out cut: refused while the line is failed or lost, and while more than
  // mostWaitingBytes would then wait in the line for the host to take them. While nothing
  // waits they go to the host at once, in one write, and what the host does not take of
  // them waits. A line that holds nothing back sends them one by one while it takes bytes.
  virtual bool SendWhole(std::string_view bytes, size_t /*mostWaitingBytes*/) {
    if (!CanTakeBytes()) return false;
    for (char c : bytes) Send(static_cast<uint8_t>(c));
    return true;
  }
  // Takes the next received byte, if one is waiting; never blocks. A failed line delivers
  // nothing.
  virtual bool Receive(uint8_t& byte) = 0;
  // When the byte that Receive gave last may have reached the host at the earliest: nowUs,
  // unless the line left its descriptor unread for a while, when it may have come at any
  // moment since.
  virtual uint64_t ArrivedUs(uint64_t nowUs) const { return nowUs; }

  // Lets the line do its work for the current time (read its descriptor, run a simulated
  // TNC). Called by the machine at every service pass.
  virtual void Service(uint64_t nowUs) = 0;
  // The host descriptor to poll for input, or -1.
  virtual int PollDescriptor() const { return -1; }
  // The machine's wait found that descriptor readable (or hung up): a line that reads only
  // then saves a system call at every service pass while nothing comes.
  virtual void DescriptorReadable() {}
  // The time of the line's next own event (a simulated TNC's output), or UINT64_MAX.
  virtual uint64_t NextEventUs() const { return UINT64_MAX; }

  // Empty while the line works; otherwise why it failed for good (German, for the host
  // terminal).
  virtual std::string Failure() const { return {}; }
  // Empty while the far end is there. A line whose far end has gone for a while (a device
  // unplugged, a server that closed the connection, a modem that lost its carrier) and
  // that waits for it to come back says here what is lost and what happens meanwhile
  // (German, UTF-8); the virtual PC shows it over the screen until it is empty again.
  virtual std::string LostNotice() const { return {}; }
};

}  // namespace pc
