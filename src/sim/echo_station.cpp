// N0ECHO.
#include "sim/echo_station.h"

namespace sim {

void EchoStation::Connected(StationLink& link) {
  link.Send("N0ECHO echo station: every frame you send comes back.\r");
}

void EchoStation::Received(StationLink& link, std::string_view text) {
  link.Send(text);
}

}  // namespace sim
