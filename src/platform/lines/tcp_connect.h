// Connections to a network serial server: the name looked up once, a connection made at
// once (for the first opening, which the program waits for) or started without waiting
// (for taking a lost server up again, which nothing may wait for).
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct ServerAddress {
  sockaddr_storage address{};
  socklen_t size = 0;
  int family = 0;
};

// The addresses of host:port; false with the reason (German) when the host is not found.
bool ResolveServer(const std::string& host, uint16_t port, std::vector<ServerAddress>& found,
                   std::string& why);

// Connects to the first address that answers within a few seconds: the connected socket
// (non-blocking), or -1 with the reason naming what, as "HOST:PORT", refused.
int ConnectNow(const std::vector<ServerAddress>& addresses, const std::string& what,
               std::string& why);

// A connection being made without waiting for it: Start begins it, Check says how it
// stands (any number of times, never blocking).
class PendingConnect {
 public:
  enum class State { kIdle, kConnecting, kConnected, kFailed };
  PendingConnect() = default;
  ~PendingConnect();
  PendingConnect(const PendingConnect&) = delete;
  PendingConnect& operator=(const PendingConnect&) = delete;

  void Start(const ServerAddress& address);
  State Check();
  // The socket while connecting (to poll: a refusal makes it readable), else -1.
  int Descriptor() const { return fd_; }
  // The connected socket, handed over; the connection is idle again.
  int Take();
  void Abandon();

 private:
  int fd_ = -1;
  State state_ = State::kIdle;
};

}  // namespace pc
