// Who is on the air in the simulated world: the stations a TNC can connect to, the
// digipeaters that repeat for it, a station that is always busy, and the mailbox's
// messages, which outlive a connection.
//
//   N0BOX   a mailbox: list, read and write messages, help, bye
//   N0ECHO  sends back every frame it gets
//   N0REM   tries the terminal's remote requests /$H, /$R, /$I and /$D in turn
//   N0BUSY  answers every connect request with "busy"
//   N0DIG, N0RLY  digipeaters
// Any other callsign never answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/station.h"
#include "tnc/callsign.h"

namespace sim {

using tnc::Callsign;

inline const Callsign kMailboxCall{"N0BOX", 0};
inline const Callsign kEchoCall{"N0ECHO", 0};
inline const Callsign kRemoteTesterCall{"N0REM", 0};
inline const Callsign kBusyCall{"N0BUSY", 0};

struct MailMessage {
  std::string to;  // empty: to whoever reads the list (the caller)
  std::string from;
  std::string date;
  std::string subject;
  std::vector<std::string> lines;
};

class World {
 public:
  World();

  enum class Answer { kNone, kBusy, kAccept };
  Answer AnswerTo(const Callsign& call) const;
  bool IsDigipeater(const Callsign& call) const;
  // A fresh station for a connection to call (AnswerTo gave kAccept).
  std::unique_ptr<Station> OpenStation(const Callsign& call);

 private:
  std::vector<MailMessage> mail_;
};

}  // namespace sim
