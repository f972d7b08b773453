// Looking up a serial server and connecting to it, at once or without waiting.
#include "platform/tcp_connect.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

namespace {

constexpr int kConnectTimeoutMs = 3000;

// A non-blocking socket with its connection begun; -1 with errno when it failed at once.
int BeginConnect(const ServerAddress& to, int& error) {
  int fd = socket(to.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  error = connect(fd, reinterpret_cast<const sockaddr*>(&to.address), to.size) == 0 ? 0 : errno;
  if (error != 0 && error != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

void NoDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// The error a finished connection attempt ended with (0: connected).
int ConnectError(int fd) {
  int error = 0;
  socklen_t size = sizeof(error);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

}  // namespace

bool ResolveServer(const std::string& host, uint16_t port, std::vector<ServerAddress>& found,
                   std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  found.clear();
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) list = nullptr;
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    ServerAddress address;
    std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
    address.size = a->ai_addrlen;
    address.family = a->ai_family;
    found.push_back(address);
  }
  if (list) freeaddrinfo(list);
  if (found.empty()) why = "Rechner \"" + host + "\" nicht gefunden";
  return !found.empty();
}

int ConnectNow(const std::vector<ServerAddress>& addresses, const std::string& what,
               std::string& why) {
  why = "keine Verbindung zu " + what;
  for (const ServerAddress& address : addresses) {
    int error = 0;
    int fd = BeginConnect(address, error);
    if (fd >= 0 && error == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      error = poll(&p, 1, kConnectTimeoutMs) == 1 ? ConnectError(fd) : ETIMEDOUT;
    }
    if (fd >= 0 && error == 0) {
      NoDelay(fd);
      return fd;
    }
    why += error == ECONNREFUSED ? " (abgelehnt)"
           : error == ETIMEDOUT  ? " (keine Antwort)"
                                 : std::string(" (") + std::strerror(error) + ")";
    if (fd >= 0) close(fd);
  }
  return -1;
}

PendingConnect::~PendingConnect() {
  Abandon();
}

void PendingConnect::Start(const ServerAddress& address) {
  Abandon();
  int error = 0;
  fd_ = BeginConnect(address, error);
  state_ = fd_ < 0 ? State::kFailed : error == 0 ? State::kConnected : State::kConnecting;
}

PendingConnect::State PendingConnect::Check() {
  if (state_ != State::kConnecting) return state_;
  pollfd p{fd_, POLLOUT, 0};
  if (poll(&p, 1, 0) != 1) return state_;
  if (ConnectError(fd_) == 0) {
    state_ = State::kConnected;
  } else {
    Abandon();
    state_ = State::kFailed;
  }
  return state_;
}

int PendingConnect::Take() {
  int fd = state_ == State::kConnected ? fd_ : -1;
  if (fd >= 0) NoDelay(fd);
  fd_ = -1;
  state_ = State::kIdle;
  return fd;
}

void PendingConnect::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  state_ = State::kIdle;
}

}  // namespace pc
