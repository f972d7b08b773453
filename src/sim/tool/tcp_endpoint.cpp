// The TCP endpoint: one terminal at a time on 127.0.0.1. A second client waits in the
// backlog until the first has gone.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/line.h"
#include "sim/tool/loopback_listener.h"
#include "sim/tool/terminal_endpoint.h"

namespace tool {
namespace {

class TcpEndpoint final : public TerminalEndpoint {
 public:
  TcpEndpoint(int listener, uint16_t port, uint32_t baud) : listener_(listener), port_(port) {
    pc::LineParams params;  // 8N1
    params.baud = baud;
    format_ = tnc::LineFormat{pc::CharTimeUs(params), params.dataBits};
  }
  ~TcpEndpoint() override {
    Drop();
    close(listener_);
  }

  std::string Name() const override { return "tcp:127.0.0.1:" + std::to_string(port_); }
  int PollDescriptor() const override { return client_ >= 0 ? client_ : listener_; }
  short PollEvents(bool wantWrite) const override {
    return static_cast<short>(POLLIN | (client_ >= 0 && wantWrite ? POLLOUT : 0));
  }

  void Refresh() override {
    if (client_ >= 0) return;
    client_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client_ < 0) return;
    int one = 1;
    setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  bool TerminalPresent() const override { return client_ >= 0; }
  tnc::LineFormat Format() const override { return format_; }

  bool Read(std::vector<uint8_t>& bytes) override {
    if (client_ < 0) return false;
    uint8_t buffer[512];
    ssize_t n = recv(client_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) Drop();
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
    return true;
  }
  bool Write(uint8_t byte) override {
    if (client_ < 0) return false;
    ssize_t n = send(client_, &byte, 1, MSG_NOSIGNAL);
    if (n == 1) return true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) Drop();
    return false;
  }

 private:
  void Drop() {
    if (client_ >= 0) close(client_);
    client_ = -1;
  }

  int listener_;
  uint16_t port_;
  int client_ = -1;
  tnc::LineFormat format_;
};

}  // namespace

std::unique_ptr<TerminalEndpoint> OpenTcpEndpoint(uint16_t port, uint32_t baud,
                                                  std::string& error) {
  int listener = ListenOnLoopback(port, 1, error);
  if (listener < 0) return nullptr;
  return std::make_unique<TcpEndpoint>(listener, port, baud);
}

}  // namespace tool
