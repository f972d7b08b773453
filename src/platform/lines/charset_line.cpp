// The charset line: received bytes through the decoder into the card, the card's codes out
// in the line's set, and the wait of a lead byte at the end of a burst.
#include "platform/lines/charset_line.h"

#include <algorithm>

namespace pc {

CharsetLine::CharsetLine(std::unique_ptr<Line> line, Charset charset)
    : line_(std::move(line)), utf8_(charset == Charset::kUtf8), decoder_(charset) {}

void CharsetLine::Apply(const LineParams& params) {
  line_->Apply(params);
}

void CharsetLine::SetModemControl(bool dtr, bool rts) {
  line_->SetModemControl(dtr, rts);
}

void CharsetLine::SetBreak(bool on) {
  line_->SetBreak(on);
}

ModemStatus CharsetLine::GetModemStatus() {
  return line_->GetModemStatus();
}

// The card sends a code only while the line takes bytes, and the bytes of its character
// go to the line together, within this one call: a hold can only fall between two
// characters, never inside one.
bool CharsetLine::CanTakeBytes() const {
  return line_->CanTakeBytes();
}

void CharsetLine::Send(uint8_t code) {
  if (!utf8_) return line_->Send(Latin1OfCp437(code));
  for (char byte : Utf8OfCp437(code)) line_->Send(static_cast<uint8_t>(byte));
}

bool CharsetLine::Receive(uint8_t& code) {
  // The common case first, at the cost of one call: nothing waits, and ASCII is itself.
  if (settled_.Empty() && !decoder_.Pending()) {
    if (!line_->Receive(code)) return false;
    if (code < 0x80) return true;
    decoder_.Feed(code, settled_);
  }
  Pull();
  if (settled_.Empty()) return false;
  code = settled_.Take();
  return true;
}

uint64_t CharsetLine::ArrivedUs(uint64_t nowUs) const {
  return line_->ArrivedUs(nowUs);
}

void CharsetLine::Service(uint64_t nowUs) {
  lastServiceUs_ = nowUs;
  line_->Service(nowUs);
  // A lead byte waits only while nothing settled waits for the card; the card's next
  // Receive looks at it otherwise.
  if (decoder_.Pending() && settled_.Empty()) Pull();
}

void CharsetLine::Pull() {
  uint8_t byte = 0;
  while (settled_.Empty() && line_->Receive(byte)) decoder_.Feed(byte, settled_);
  if (settled_.Empty() && decoder_.Pending() && (lastServiceUs_ >= leadDueUs_ || FarEndGone())) {
    decoder_.Flush(settled_);
  }
  if (!decoder_.Pending()) {
    leadDueUs_ = UINT64_MAX;
  } else if (leadDueUs_ == UINT64_MAX) {
    leadDueUs_ = lastServiceUs_ + kLeadWaitUs;
  }
}

bool CharsetLine::FarEndGone() const {
  return !line_->Failure().empty() || !line_->LostNotice().empty();
}

int CharsetLine::PollDescriptor() const {
  return line_->PollDescriptor();
}

void CharsetLine::DescriptorReadable() {
  line_->DescriptorReadable();
}

uint64_t CharsetLine::NextEventUs() const {
  return std::min(line_->NextEventUs(), leadDueUs_);
}

std::string CharsetLine::Failure() const {
  return line_->Failure();
}

std::string CharsetLine::LostNotice() const {
  return line_->LostNotice();
}

std::unique_ptr<Line> WithCharset(std::unique_ptr<Line> line, Charset charset) {
  if (!line || charset == Charset::kCp437) return line;
  return std::make_unique<CharsetLine>(std::move(line), charset);
}

}  // namespace pc
