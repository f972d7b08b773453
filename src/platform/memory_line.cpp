// Placeholder.
#include "platform/memory_line.h"
namespace pc {
void MemoryLine::Deliver(std::string_view bytes) { toProgram_.insert(toProgram_.end(), bytes.begin(), bytes.end()); }
std::string MemoryLine::TakeSent() { std::string s; s.swap(sent_); return s; }
void MemoryLine::Apply(const LineParams& p) { params_ = p; ++paramsApplied_; }
void MemoryLine::SetModemControl(bool dtr, bool rts) { dtr_ = dtr; rts_ = rts; }
void MemoryLine::SetBreak(bool on) { inBreak_ = on; }
bool MemoryLine::Receive(uint8_t& byte) { if (toProgram_.empty()) return false; byte = toProgram_.front(); toProgram_.pop_front(); return true; }
}  // namespace pc
