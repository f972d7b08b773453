// Placeholder.
#include "ops/file_send.h"
namespace ops {
void SendFile(core::Text) {}
bool CheckTncFlow() { return true; }
}  // namespace ops
