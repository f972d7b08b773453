// Files over the link with the #BIN# protocol, in the TNC's transparent mode. Sending: the
// header in a frame of its own, the answer awaited ("#OK#" goes on, "#NO#..." and
// "#ABORT#" end it), then the bytes. Receiving, on a header seen at the start of a line:
// "#OK#" (or "#NO#" with the reason), the bytes, the CRC checked. "#ABORT#" from either
// side ends a transfer; Esc sends it.
#pragma once

#include <cstdint>

#include "core/text.h"
#include "ops/binary/bin_header.h"
#include "ops/binary/transparent_mode.h"
#include "platform/binary_file.h"

namespace ops {

// Sends the open file (size bytes, DOS stamp) under its name without a folder.
void SendBinFile(pc::BinaryFile& file, const core::Text& name, uint32_t size, uint32_t dosStamp,
                 HeldOutput held);
// Answers a header received in converse mode and receives the file.
void ReceiveBinFile(const BinHeader& header);

}  // namespace ops
