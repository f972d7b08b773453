// N0REM: a station that tries the remote requests of the terminal at the other end, one
// after the other, so that its operator can watch them work: "/$H" (the help file), then
// "/$R" and "/$I" (remote mode on, the info file), then "/$D" (the terminal ends the
// connection). A file transfer counts as over with the line after "73 from: ...", the
// greeting that ends every transfer; when nothing comes for a while it goes on anyway, and
// when the terminal does not disconnect it says goodbye itself.
#pragma once

#include <cstdint>

#include "sim/station.h"

namespace sim {

class RemoteTester : public Station {
 public:
  static constexpr uint64_t kSilenceUs = 10'000'000;
  static constexpr uint64_t kDisconnectWaitUs = 20'000'000;
  static constexpr uint64_t kPauseUs = 1'000'000;

  void Connected(StationLink& link) override;
  void Received(StationLink& link, std::string_view text) override;
  void Wake(StationLink& link) override;

 private:
  enum class Step { kAwaitHelp, kAwaitInfo, kAwaitDisconnect, kDone };

  void TransferLine(const std::string& line);
  void NextStep(StationLink& link);

  LineCollector lines_;
  Step step_ = Step::kAwaitHelp;
  bool sawGreeting_ = false;
  bool transferOver_ = false;
  uint64_t lastDataUs_ = 0;
};

}  // namespace sim
