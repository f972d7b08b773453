// Binary files over the link: ALT-U sends with #BIN#, ALT-Y with YAPP, SENDBIN: and
// SENDYAPP: in macros; received offers start the receiving side. Both need the line as
// ALT-P sets it for binary data (8 data bits, no parity, hardware handshake).
#pragma once

#include "core/text.h"
#include "ops/binary/transfer_offer.h"
#include "ops/binary/transparent_mode.h"

namespace ops {

enum class BinaryProtocol { kBin, kYapp };

// A name shorter than two characters makes it ask for one ("[ SENDE Binärdatei: ").
void SendBinaryFile(core::Text name, BinaryProtocol protocol, HeldOutput held);
// Receives the file of an offer that the received bytes made.
void ReceiveOffered(Offer offer);

}  // namespace ops
