// The way back of a network serial server (tcp:, rfc2217:): tried again four times within
// the first second after the loss, then after one, two, four and from then on five
// seconds. A connection is made without waiting for it, to the addresses the name had at
// the first opening. A server that takes the connection and drops it again before it has
// sent anything counts as one that refuses: the backoff goes on growing. A connection
// that lasted a while, or that brought something, starts it afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/returning_line.h"
#include "platform/tcp_connect.h"

namespace pc {

class ServerReturn : public LineReturn {
 public:
  ServerReturn(std::vector<ServerAddress> addresses, bool rfc2217)
      : addresses_(std::move(addresses)), rfc2217_(rfc2217) {}
  // For "HOST:PORT" looked up now; nullptr with the reason (German) when it is not found.
  static std::unique_ptr<ServerReturn> For(const std::string& hostPort, bool rfc2217,
                                           std::string& why);

  void Lost(uint64_t nowUs, bool heardFrom) override;
  std::unique_ptr<Line> TryOpen(uint64_t nowUs) override;
  int PollDescriptor() const override { return connect_.Descriptor(); }
  uint64_t NextTryUs() const override { return nextTryUs_; }
  std::string Waiting() const override { return "warte auf den Server \u2026"; }
  bool Trying() const override { return connect_.Descriptor() >= 0; }

 private:
  void ScheduleNextTry(uint64_t nowUs);

  std::vector<ServerAddress> addresses_;
  bool rfc2217_ = false;
  PendingConnect connect_;
  int tries_ = 0;
  uint64_t nextTryUs_ = 0;  // before the first loss: a line being opened is tried at once
  uint64_t connectStartUs_ = 0;
  uint64_t checkEveryUs_ = 0;
  uint64_t backSinceUs_ = 0;
};

}  // namespace pc
