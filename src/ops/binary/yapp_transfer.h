// Files over the link with YAPP (revision 1.1, with the checksum and resume extensions), in
// the TNC's transparent mode: Send_Init, the header with name, size and date, data blocks,
// EOF and EOT, each awaited by its acknowledgement; cancel (CN, answered by CA) both ways.
#pragma once

#include <cstdint>

#include "core/text.h"
#include "ops/binary/transparent_mode.h"
#include "platform/binary_file.h"

namespace ops {

void SendYappFile(pc::BinaryFile& file, const core::Text& name, uint32_t size, uint32_t dosStamp,
                  HeldOutput held);
// Answers a Send_Init received in converse mode and receives the file.
void ReceiveYappFile();

}  // namespace ops
