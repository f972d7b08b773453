// The stations of the simulated world and the mailbox's first messages.
#include "sim/world.h"

#include "sim/echo_station.h"
#include "sim/mailbox.h"
#include "sim/remote_tester.h"

namespace sim {

World::World()
    : mail_{
          {"ALL",
           "N0BOX",
           "05-Jan",
           "Rules of this mailbox",
           {"This mailbox is part of the KORVIAN TNC simulator.",
            "Read a message with R and its number, write one with S and a callsign.",
            "End your text with /EX or Ctrl-Z on a line of its own.", "73 de N0BOX"}},
          {"",
           "N0XYZ",
           "12-Jan",
           "Welcome to packet radio",
           {"Hello and welcome on the air!",
            "The weather station N0WX sends now and then; with MONITOR ON you see it.",
            "Try the echo station N0ECHO and the remote tester N0REM too.", "73 de N0XYZ"}},
          {"ALL",
           "N0ABC",
           "20-Jan",
           "Club meeting on Friday",
           {"The next club meeting is on Friday at 19:30 in the clubhouse.",
            "Topic: packet radio terminals and TNC settings.",
            "Bring your TNC if you have questions.", "73 de N0ABC"}},
      } {}

World::Answer World::AnswerTo(const Callsign& call) const {
  if (call == kMailboxCall || call == kEchoCall || call == kRemoteTesterCall) {
    return Answer::kAccept;
  }
  if (call == kBusyCall) return Answer::kBusy;
  return Answer::kNone;
}

bool World::IsDigipeater(const Callsign& call) const {
  return call == Callsign{"N0DIG", 0} || call == Callsign{"N0RLY", 0};
}

std::unique_ptr<Station> World::OpenStation(const Callsign& call) {
  if (call == kMailboxCall) return std::make_unique<Mailbox>(mail_);
  if (call == kEchoCall) return std::make_unique<EchoStation>();
  if (call == kRemoteTesterCall) return std::make_unique<RemoteTester>();
  return nullptr;
}

}  // namespace sim
