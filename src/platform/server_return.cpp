// The server's way back: the backoff and the connection made without waiting.
#include "platform/server_return.h"

#include <algorithm>

#include "platform/tcp_line.h"

namespace pc {

namespace {

constexpr int kQuickTries = 4;
constexpr uint64_t kQuickTryUs = 250000;
constexpr uint64_t kFirstBackoffUs = 1000000;
constexpr uint64_t kLongestBackoffUs = 5000000;
// A connection being made is looked at this often at first, then ever less often.
constexpr uint64_t kFirstCheckUs = 2000;
constexpr uint64_t kLongestCheckUs = 200000;
constexpr uint64_t kConnectTimeoutUs = 3000000;
// A connection that lasted this long counts as back for good: the next loss starts the
// backoff from its beginning (as it does after one that brought something).
constexpr uint64_t kSteadyUs = 10000000;

uint64_t BackoffUs(int tries) {
  if (tries < kQuickTries) return kQuickTryUs;
  int doublings = std::min(tries - kQuickTries, 3);
  return std::min(kFirstBackoffUs << doublings, kLongestBackoffUs);
}

}  // namespace

std::unique_ptr<ServerReturn> ServerReturn::For(const std::string& hostPort, bool rfc2217,
                                                std::string& why) {
  std::string host;
  uint16_t port = 0;
  std::vector<ServerAddress> addresses;
  if (!ParseHostPort(hostPort, host, port)) {
    why = "\"" + hostPort + "\" ist nicht HOST:PORT";
    return nullptr;
  }
  if (!ResolveServer(host, port, addresses, why)) return nullptr;
  return std::make_unique<ServerReturn>(std::move(addresses), rfc2217);
}

void ServerReturn::Lost(uint64_t nowUs, bool heardFrom) {
  if (backSinceUs_ == 0 || heardFrom || nowUs - backSinceUs_ >= kSteadyUs) {
    tries_ = 0;
  } else {
    ++tries_;  // taken and dropped at once: as a refusal
  }
  connect_.Abandon();
  nextTryUs_ = nowUs + BackoffUs(tries_);
}

void ServerReturn::ScheduleNextTry(uint64_t nowUs) {
  connect_.Abandon();
  ++tries_;
  nextTryUs_ = nowUs + BackoffUs(tries_);
}

std::unique_ptr<Line> ServerReturn::TryOpen(uint64_t nowUs) {
  if (connect_.Descriptor() < 0) {
    if (nowUs < nextTryUs_) return nullptr;
    connect_.Start(addresses_[static_cast<size_t>(tries_) % addresses_.size()]);
    connectStartUs_ = nowUs;
    checkEveryUs_ = kFirstCheckUs;
  }
  switch (connect_.Check()) {
    case PendingConnect::State::kConnected:
      backSinceUs_ = nowUs;
      nextTryUs_ = UINT64_MAX;
      return TcpLine::OnSocket(connect_.Take(), rfc2217_);
    case PendingConnect::State::kConnecting:
      if (nowUs - connectStartUs_ >= kConnectTimeoutUs) {
        ScheduleNextTry(nowUs);
      } else {
        nextTryUs_ = nowUs + checkEveryUs_;
        checkEveryUs_ = std::min(checkEveryUs_ * 2, kLongestCheckUs);
      }
      return nullptr;
    default:
      ScheduleNextTry(nowUs);
      return nullptr;
  }
}

}  // namespace pc
