// N0BOX: a small mailbox. After its greeting it shows the prompt "CALL de N0BOX>" and
// takes one command a line:
//   L             the list of messages, newest first
//   R n           reads message n
//   S call        writes a message: the subject, then the text, ended by a line "/EX" or
//                 by Ctrl-Z
//   H             help
//   B             "bye": the mailbox ends the connection
#pragma once

#include <string>
#include <vector>

#include "sim/station.h"
#include "sim/world.h"

namespace sim {

class Mailbox : public Station {
 public:
  explicit Mailbox(std::vector<MailMessage>& mail) : mail_(mail) {}

  void Connected(StationLink& link) override;
  void Received(StationLink& link, std::string_view text) override;

 private:
  enum class State { kCommand, kSubject, kText, kGone };

  void Line(StationLink& link, const std::string& line);
  void Command(StationLink& link, const std::string& line);
  void TextLine(StationLink& link, const std::string& line);
  void List(StationLink& link);
  void Read(StationLink& link, const std::string& number);
  void Prompt(StationLink& link);
  std::string ToOf(const MailMessage& message, const StationLink& link) const;

  std::vector<MailMessage>& mail_;
  LineCollector lines_;
  State state_ = State::kCommand;
  MailMessage draft_;
};

}  // namespace sim
