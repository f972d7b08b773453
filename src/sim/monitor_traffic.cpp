// The world's monitored traffic.
#include "sim/monitor_traffic.h"

namespace sim {
namespace {

Callsign Call(const char* base, int ssid = 0) {
  return Callsign{base, ssid};
}

const std::vector<TrafficEntry>& Traffic() {
  static const std::vector<TrafficEntry> traffic = {
      {20,
       {Call("N0WX"),
        Call("WX"),
        {Call("N0DIG")},
        1,
        false,
        "Clubhouse weather: 17 C, wind SW 3 m/s, 1014 hPa\r"}},
      {35, {Call("N0ABC"), Call("CQ"), {}, 0, false, "CQ CQ de N0ABC, anyone for a QSO?\r"}},
      {30, {Call("N0XYZ", 2), Call("N0BOX"), {}, 0, true, "R 1\r"}},
      {40, {Call("N0BOX"), Call("MAIL"), {}, 0, false, "Mail for: N0XYZ N0ABC\r"}},
      {45,
       {Call("N0DIG"),
        Call("ID"),
        {Call("N0RLY")},
        0,
        false,
        "N0DIG digipeater of the club, via N0RLY to the valley"}},
  };
  return traffic;
}

}  // namespace

std::span<const TrafficEntry> WorldTraffic() {
  return Traffic();
}

}  // namespace sim
