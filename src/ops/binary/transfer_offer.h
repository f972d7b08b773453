// Watches the received bytes in converse mode for the start of a binary transfer while a
// link is up: a #BIN# header at the start of a line (complete with its CR), or YAPP's
// Send_Init (ENQ 01). The TNC's "*** CONNECTED to" and "*** DISCONNECTED" say whether one
// is; without a link (the monitor of other stations' traffic, say) nothing is an offer.
#pragma once

#include <cstdint>

#include "ops/binary/bin_header.h"

namespace ops {

enum class Offer { kNone, kBin, kYapp };

// No link up, nothing collected.
void ResetOfferWatch();
// Takes one received byte; what it completes. For kBin the header is in OfferedBinHeader.
Offer NoteOfferByte(uint8_t b);
const BinHeader& OfferedBinHeader();

}  // namespace ops
