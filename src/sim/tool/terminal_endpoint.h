// Where korvian-tnc meets its terminal: a new pseudo-terminal whose slave side a terminal
// program opens like a serial port, or a TCP port on the loopback address. Either reports
// whether a terminal is there (the simulator holds its output while none is, as a TNC does
// while RTS is off), the line format to pace the output by, and moves bytes without ever
// blocking.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tnc/tnc.h"

namespace tool {

class TerminalEndpoint {
 public:
  virtual ~TerminalEndpoint() = default;

  // What a terminal opens: the slave's path, or "tcp:127.0.0.1:PORT".
  virtual std::string Name() const = 0;

  // The descriptor to poll and its events now (-1: nothing to poll; then call Refresh again
  // within kRecheckUs).
  virtual int PollDescriptor() const = 0;
  virtual short PollEvents(bool wantWrite) const = 0;
  static constexpr uint64_t kRecheckUs = 100'000;

  // Looks again whether a terminal is there; takes a waiting TCP client.
  virtual void Refresh() = 0;
  virtual bool TerminalPresent() const = 0;
  virtual tnc::LineFormat Format() const = 0;

  // Appends what the terminal sent; false when nothing came.
  virtual bool Read(std::vector<uint8_t>& bytes) = 0;
  // False when the byte cannot go now (try again when writable).
  virtual bool Write(uint8_t byte) = 0;
};

// nullptr with the reason when the endpoint cannot be made.
std::unique_ptr<TerminalEndpoint> OpenPtyEndpoint(std::string& error);
std::unique_ptr<TerminalEndpoint> OpenTcpEndpoint(uint16_t port, uint32_t baud, std::string& error);

}  // namespace tool
