// N0ECHO: a station that sends back the text of every frame it gets.
#pragma once

#include "sim/station.h"

namespace sim {

class EchoStation : public Station {
 public:
  void Connected(StationLink& link) override;
  void Received(StationLink& link, std::string_view text) override;
};

}  // namespace sim
