// The returning line: hands everything to the line it holds, drops it when it fails, and
// takes the one its way back finds, giving it the card's settings again.
#include "platform/returning_line.h"

#include "platform/device_return.h"
#include "platform/port_map.h"
#include "platform/server_return.h"

namespace pc {

ReturningLine::ReturningLine(std::unique_ptr<Line> line, std::unique_ptr<LineReturn> way)
    : line_(std::move(line)), way_(std::move(way)), opening_(!line_) {}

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

bool ReturningLine::SendWhole(std::string_view bytes, size_t mostWaitingBytes) {
  return line_ && line_->SendWhole(bytes, mostWaitingBytes);
}

bool ReturningLine::Receive(uint8_t& byte) {
  if (!line_ || !line_->Receive(byte)) return false;
  heardFrom_ = true;
  return true;
}

uint64_t ReturningLine::ArrivedUs(uint64_t nowUs) const {
  return line_ ? line_->ArrivedUs(nowUs) : nowUs;
}

void ReturningLine::Service(uint64_t nowUs) {
  if (!line_) {
    line_ = way_->TryOpen(nowUs);
    if (!line_) {
      opening_ = opening_ && way_->Trying();
      return;
    }
    opening_ = false;
    heardFrom_ = false;
    Replay();
  }
  line_->Service(nowUs);
  if (line_->Failure().empty()) return;
  line_.reset();
  way_->Lost(nowUs, heardFrom_);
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
  if (opening_) return {};
  return "Verbindung verloren \u2013 Senden wartet, " + way_->Waiting();
}

namespace {

// The way back of a device path or a server; nullptr for any other line, and with the
// reason for a server whose host is not found.
std::unique_ptr<LineReturn> WayBackFor(const std::string& device, std::string& why) {
  if (device[0] == '/') return std::make_unique<DeviceReturn>(device);
  if (device.rfind("tcp:", 0) == 0) return ServerReturn::For(device.substr(4), false, why);
  if (device.rfind("rfc2217:", 0) == 0) return ServerReturn::For(device.substr(8), true, why);
  return nullptr;
}

}  // namespace

std::unique_ptr<Line> OpenReturningLine(const std::string& device, std::string& why, int com) {
  std::unique_ptr<Line> line = OpenLine(device, why, com);
  if (!line) return nullptr;
  std::unique_ptr<LineReturn> way = WayBackFor(device, why);
  if (!way) return line;
  return std::make_unique<ReturningLine>(std::move(line), std::move(way));
}

std::unique_ptr<ReturningLine> AwaitReturningLine(const std::string& device, uint64_t nowUs,
                                                  std::string& why) {
  std::unique_ptr<LineReturn> way = device.empty() ? nullptr : WayBackFor(device, why);
  if (!way) {
    if (why.empty()) why = "\"" + device + "\" ist weder Ger\u00e4tepfad noch Server";
    return nullptr;
  }
  std::unique_ptr<Line> line;
  if (device[0] == '/') {
    line = OpenLine(device, why);
    if (!line) way->Lost(nowUs, false);  // waited for as when it is lost
  }
  return std::make_unique<ReturningLine>(std::move(line), std::move(way));
}

}  // namespace pc
