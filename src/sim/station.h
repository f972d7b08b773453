// A station of the simulated radio world, as it meets the TNC over a connected link. A
// station is created for each connection and gets the text of every frame the TNC sends it;
// it answers through its link.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace sim {

class StationLink {
 public:
  // Text for the TNC, line ends as CR; sent in frames when the channel is free.
  virtual void Send(std::string_view text) = 0;
  // Ends the connection once everything sent so far has gone out.
  virtual void Disconnect() = 0;
  // Station::Wake runs at this time (a later call replaces an earlier one).
  virtual void WakeAt(uint64_t timeUs) = 0;
  virtual uint64_t NowUs() const = 0;
  // The callsign of the station at the other end (the TNC's MYCALL).
  virtual std::string PeerCall() const = 0;

 protected:
  ~StationLink() = default;
};

class Station {
 public:
  virtual ~Station() = default;
  virtual void Connected(StationLink& link) = 0;
  // The text of one frame from the TNC, as the TNC's operator typed it (CR ends lines).
  virtual void Received(StationLink& link, std::string_view text) = 0;
  virtual void Wake(StationLink&) {}
};

// Collects received text into lines: CR ends a line, LF is dropped.
class LineCollector {
 public:
  // Appends text; returns the lines it completed, in order.
  template <typename OnLine>
  void Add(std::string_view text, OnLine onLine) {
    for (char c : text) {
      if (c == '\r') {
        std::string line = std::move(partial_);
        partial_.clear();
        onLine(line);
      } else if (c != '\n') {
        partial_ += c;
      }
    }
  }

  // The text of the line begun but not yet ended, which is then forgotten.
  std::string TakePartial() { return std::exchange(partial_, std::string()); }

 private:
  std::string partial_;
};

}  // namespace sim
