// Watches the received bytes in converse mode for the start of a binary transfer: a #BIN#
// header at the start of a line (complete with its CR), or YAPP's Send_Init (ENQ 01).
#pragma once

#include <cstdint>

#include "ops/binary/bin_header.h"

namespace ops {

enum class Offer { kNone, kBin, kYapp };

void ResetOfferWatch();
// Takes one received byte; what it completes. For kBin the header is in OfferedBinHeader.
Offer NoteOfferByte(uint8_t b);
const BinHeader& OfferedBinHeader();

}  // namespace ops
