// The KISS hub: a listening socket, its clients, and frames cut at FEND.
#include "support/kiss_hub.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {
namespace {

constexpr char kFend = '\xC0';

}  // namespace

KissHub::~KissHub() {
  for (const Client& client : clients_) close(client.fd);
  if (listener_ >= 0) close(listener_);
}

bool KissHub::Start() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return false;
  }
  port_ = ntohs(address.sin_port);
  return true;
}

void KissHub::Pump() {
  for (int fd; (fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
    clients_.push_back(Client{fd, {}});
  }
  for (size_t i = 0; i < clients_.size();) {
    char buffer[4096];
    ssize_t got = read(clients_[i].fd, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      close(clients_[i].fd);
      clients_.erase(clients_.begin() + static_cast<long>(i));
      continue;
    }
    if (got < 0) {
      ++i;
      continue;
    }
    for (ssize_t k = 0; k < got; ++k) {
      std::string& partial = clients_[i].partial;
      partial += buffer[k];
      if (buffer[k] != kFend) continue;
      if (partial.size() > 2) Carry(i, kFend + partial);  // FEND, command, data..., FEND
      partial.clear();
    }
  }
}

void KissHub::Carry(size_t from, const std::string& frame) {
  if (frame[1] != '\0') return;  // the modem's parameters stay with the hub
  if (loseOneIn_ > 0 && random_() % loseOneIn_ == 0) {
    ++lost_;
    return;
  }
  ++carried_;
  for (size_t i = 0; i < clients_.size(); ++i) {
    if (i == from) continue;
    for (size_t sent = 0; sent < frame.size();) {
      ssize_t n = write(clients_[i].fd, frame.data() + sent, frame.size() - sent);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else {
        pollfd p{clients_[i].fd, POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0) break;  // a client that takes nothing loses the frame
      }
    }
  }
}

}  // namespace support
