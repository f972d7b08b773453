// The returning line: hands everything to the line it holds, drops it when it fails, and
// takes the one its way back finds, giving it the card's settings again.
#include "platform/returning_line.h"

#include "platform/device_return.h"
#include "platform/port_map.h"
#include "platform/server_return.h"

namespace pc {

ReturningLine::ReturningLine(std::unique_ptr<Line> line, std::unique_ptr<LineReturn> way)
    : line_(std::move(line)), way_(std::move(way)) {}

void ReturningLine::Apply(const LineParams& params) {
  paramsGiven_ = true;
  params_ = params;
  if (line_) line_->Apply(params);
}

void ReturningLine::SetModemControl(bool dtr, bool rts) {
  controlGiven_ = true;
  dtr_ = dtr;
  rts_ = rts;
  if (line_) line_->SetModemControl(dtr, rts);
}

void ReturningLine::SetBreak(bool on) {
  break_ = on;
  if (line_) line_->SetBreak(on);
}

ModemStatus ReturningLine::GetModemStatus() {
  if (!line_) return {false, false};
  return line_->GetModemStatus();
}

bool ReturningLine::CanTakeBytes() const {
  return line_ && line_->CanTakeBytes();
}

void ReturningLine::Send(uint8_t byte) {
  if (line_) line_->Send(byte);
}

bool ReturningLine::Receive(uint8_t& byte) {
  return line_ && line_->Receive(byte);
}

uint64_t ReturningLine::ArrivedUs(uint64_t nowUs) const {
  return line_ ? line_->ArrivedUs(nowUs) : nowUs;
}

void ReturningLine::Service(uint64_t nowUs) {
  if (!line_) {
    line_ = way_->TryOpen(nowUs);
    if (!line_) return;
    Replay();
  }
  line_->Service(nowUs);
  if (line_->Failure().empty()) return;
  line_.reset();
  way_->Lost(nowUs);
}

void ReturningLine::Replay() {
  if (paramsGiven_) line_->Apply(params_);
  if (controlGiven_) line_->SetModemControl(dtr_, rts_);
  if (break_) line_->SetBreak(true);
}

int ReturningLine::PollDescriptor() const {
  return line_ ? line_->PollDescriptor() : way_->PollDescriptor();
}

// The way back watches its own descriptor; only the line in use reads on this news.
void ReturningLine::DescriptorReadable() {
  if (line_) line_->DescriptorReadable();
}

uint64_t ReturningLine::NextEventUs() const {
  return line_ ? line_->NextEventUs() : way_->NextTryUs();
}

std::string ReturningLine::LostNotice() const {
  if (line_) return line_->LostNotice();
  return "Verbindung verloren \u2013 Senden wartet, " + way_->Waiting();
}

std::unique_ptr<Line> OpenReturningLine(const std::string& device, std::string& why, int com) {
  std::unique_ptr<Line> line = OpenLine(device, why, com);
  if (!line) return nullptr;
  std::unique_ptr<LineReturn> way;
  if (device[0] == '/') {
    way = std::make_unique<DeviceReturn>(device);
  } else if (device.rfind("tcp:", 0) == 0) {
    way = ServerReturn::For(device.substr(4), false);
  } else if (device.rfind("rfc2217:", 0) == 0) {
    way = ServerReturn::For(device.substr(8), true);
  }
  if (!way) return line;
  return std::make_unique<ReturningLine>(std::move(line), std::move(way));
}

}  // namespace pc
