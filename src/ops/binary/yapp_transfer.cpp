#include "ops/binary/yapp_transfer.h"

namespace ops {

void SendYappFile(pc::BinaryFile&, const core::Text&, uint32_t, uint32_t, HeldOutput) {}
void ReceiveYappFile() {}

}  // namespace ops
