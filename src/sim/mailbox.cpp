// N0BOX, the mailbox.
#include "sim/mailbox.h"

#include <cctype>
#include <cstdio>

#include "ascii/control_chars.h"
#include "tnc/command_words.h"

namespace sim {

using tnc::SplitCommand;
using tnc::Trim;
using tnc::Upper;
namespace {

bool OneOf(const std::string& word, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (word == name) return true;
  }
  return false;
}

}  // namespace

void Mailbox::Connected(StationLink& link) {
  link.Send("Welcome to N0BOX, the mailbox of the KORVIAN simulator, " + link.PeerCall() + ".\r" +
            std::to_string(mail_.size()) +
            " messages. Commands: L list, R n read, S call send, H help, B bye\r");
  Prompt(link);
}

void Mailbox::Received(StationLink& link, std::string_view text) {
  while (!text.empty()) {
    size_t ctrlZ = text.find(ascii::kCtrlZ);
    lines_.Add(text.substr(0, ctrlZ), [&](const std::string& line) { Line(link, line); });
    if (ctrlZ == std::string_view::npos) return;
    // Ctrl-Z ends a text wherever it stands; what precedes it on its line is kept, the rest
    // of its line is dropped.
    std::string partial = lines_.TakePartial();
    if (state_ == State::kText) {
      if (!partial.empty()) draft_.lines.push_back(partial);
      TextLine(link, "/EX");
    }
    size_t lineEnd = text.find('\r', ctrlZ);
    text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
  }
}

void Mailbox::Line(StationLink& link, const std::string& line) {
  switch (state_) {
    case State::kCommand:
      Command(link, line);
      break;
    case State::kSubject:
      draft_.subject = Trim(line);
      state_ = State::kText;
      link.Send("Enter your text, end it with /EX or Ctrl-Z:\r");
      break;
    case State::kText:
      TextLine(link, line);
      break;
    case State::kGone:
      break;
  }
}

void Mailbox::Command(StationLink& link, const std::string& line) {
  std::string word, rest;
  SplitCommand(Trim(line), word, rest);
  if (word.empty()) {
    Prompt(link);
  } else if (OneOf(word, {"L", "LIST"})) {
    List(link);
  } else if (OneOf(word, {"R", "READ"})) {
    Read(link, rest);
  } else if (OneOf(word, {"S", "SEND"})) {
    if (rest.empty() || rest.find(' ') != std::string::npos) {
      link.Send("Usage: S callsign\r");
      Prompt(link);
      return;
    }
    draft_ = MailMessage{Upper(rest), link.PeerCall(), "today", "", {}};
    state_ = State::kSubject;
    link.Send("Subject:\r");
  } else if (OneOf(word, {"H", "HELP", "?"})) {
    link.Send(
        "N0BOX commands:\r"
        "  L          list the messages\r"
        "  R n        read message n\r"
        "  S call     write a message to call (ALL for everyone)\r"
        "  H          this help\r"
        "  B          bye: end the connection\r");
    Prompt(link);
  } else if (OneOf(word, {"B", "BYE", "Q", "QUIT"})) {
    link.Send("73 de N0BOX, thank you for the visit.\r");
    state_ = State::kGone;
    link.Disconnect();
  } else {
    link.Send("Unknown command. H gives help.\r");
    Prompt(link);
  }
}

void Mailbox::TextLine(StationLink& link, const std::string& line) {
  if (state_ != State::kText) return;
  if (Upper(Trim(line)) != "/EX") {
    draft_.lines.push_back(line);
    return;
  }
  mail_.push_back(draft_);
  draft_ = MailMessage{};
  state_ = State::kCommand;
  link.Send("Message " + std::to_string(mail_.size()) + " stored. Thank you.\r");
  Prompt(link);
}

void Mailbox::List(StationLink& link) {
  std::string text = "Msg# To     From   Date    Subject\r";
  for (size_t i = mail_.size(); i > 0; --i) {
    const MailMessage& message = mail_[i - 1];
    char row[160];
    std::snprintf(row, sizeof row, "%4zu %-6s %-6s %-7s %s\r", i, ToOf(message, link).c_str(),
                  message.from.c_str(), message.date.c_str(), message.subject.c_str());
    text += row;
  }
  link.Send(text);
  Prompt(link);
}

void Mailbox::Read(StationLink& link, const std::string& number) {
  size_t index = 0;
  bool digits = !number.empty() && number.size() < 5;
  for (char c : number) {
    if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
  }
  if (digits) index = static_cast<size_t>(std::stoi(number));
  if (!digits || index < 1 || index > mail_.size()) {
    link.Send(number.empty() ? "Usage: R number\r" : "Message " + number + " not found.\r");
    Prompt(link);
    return;
  }
  const MailMessage& message = mail_[index - 1];
  std::string text = "Message " + std::to_string(index) + "  From: " + message.from +
                     "  To: " + ToOf(message, link) + "  Date: " + message.date + "\r" +
                     "Subject: " + message.subject + "\r\r";
  for (const std::string& line : message.lines) text += line + "\r";
  link.Send(text);
  Prompt(link);
}

void Mailbox::Prompt(StationLink& link) {
  link.Send(link.PeerCall() + " de N0BOX>\r");
}

std::string Mailbox::ToOf(const MailMessage& message, const StationLink& link) const {
  return message.to.empty() ? link.PeerCall() : message.to;
}

}  // namespace sim
