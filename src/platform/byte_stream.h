// A plain byte stream to a device of the host, for a modem behind the built-in TNC: a TCP
// connection or a serial port at a fixed speed, 8N1, DTR and RTS on. Built on the TCP and
// tty lines, so that the host's descriptors stay in the platform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line.h"

namespace pc {

class ByteStream {
 public:
  // hostPort is "HOST:PORT"; nullptr with the reason (German) when no connection is made.
  static std::unique_ptr<ByteStream> OpenTcp(const std::string& hostPort, std::string& why);
  static std::unique_ptr<ByteStream> OpenSerial(const std::string& device, uint32_t speed,
                                                std::string& why);

  // Bytes out; a failed stream drops them.
  void Write(std::string_view bytes);
  // Everything received by now; nothing from a failed stream.
  std::string Read(uint64_t nowUs);
  // The host descriptor to poll for input, or -1.
  int PollDescriptor() const { return line_->PollDescriptor(); }
  // Empty while the stream works; otherwise why it failed (German).
  std::string Failure() const { return line_->Failure(); }

 private:
  explicit ByteStream(std::unique_ptr<Line> line) : line_(std::move(line)) {}
  std::unique_ptr<Line> line_;
};

}  // namespace pc
