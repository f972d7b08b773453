// N0REM, the remote tester. Its own sentences never hold a slash followed by a dollar sign,
// so that only the requests on their own lines can trigger anything.
#include "sim/remote_tester.h"

namespace sim {

void RemoteTester::Connected(StationLink& link) {
  link.Send(
      "N0REM remote tester: I will try the remote requests of your terminal.\r"
      "First I ask for your help file.\r"
      "/$H\r");
  lastDataUs_ = link.NowUs();
  link.WakeAt(lastDataUs_ + kSilenceUs);
}

void RemoteTester::Received(StationLink& link, std::string_view text) {
  if (step_ != Step::kAwaitHelp && step_ != Step::kAwaitInfo) return;
  lastDataUs_ = link.NowUs();
  lines_.Add(text, [&](const std::string& line) { TransferLine(line); });
  link.WakeAt(transferOver_ ? link.NowUs() + kPauseUs : lastDataUs_ + kSilenceUs);
}

void RemoteTester::TransferLine(const std::string& line) {
  if (sawGreeting_) {
    transferOver_ = true;
  } else if (line.rfind("73 from:", 0) == 0) {
    sawGreeting_ = true;
  }
}

void RemoteTester::Wake(StationLink& link) {
  if (step_ == Step::kAwaitDisconnect) {
    link.Send("Your terminal did not end the connection (is remote mode off?). 73!\r");
    step_ = Step::kDone;
    link.Disconnect();
    return;
  }
  if (step_ == Step::kDone) return;
  if (!transferOver_) {
    if (link.NowUs() < lastDataUs_ + kSilenceUs) {
      link.WakeAt(lastDataUs_ + kSilenceUs);
      return;
    }
    link.Send("Nothing came.\r");
  }
  NextStep(link);
}

void RemoteTester::NextStep(StationLink& link) {
  sawGreeting_ = false;
  transferOver_ = false;
  lastDataUs_ = link.NowUs();
  if (step_ == Step::kAwaitHelp) {
    link.Send(
        "Thank you. Now I switch remote mode on and ask for your info file.\r"
        "/$R\r"
        "/$I\r");
    step_ = Step::kAwaitInfo;
    link.WakeAt(lastDataUs_ + kSilenceUs);
  } else {
    link.Send(
        "Thank you. At last I ask your terminal to end the connection.\r"
        "/$D\r");
    step_ = Step::kAwaitDisconnect;
    link.WakeAt(lastDataUs_ + kDisconnectWaitUs);
  }
}

}  // namespace sim
