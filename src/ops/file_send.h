// Sending a text file to the TNC, paced by its XOFF and XON, closed with the greeting line
// and an end text. While it goes out, what the TNC sends is handed on as at any other time,
// and the transfer ends early when the link it goes over ends.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace ops {

// Who started the transfer, which says whether the TNC is held around it and whether the
// operator can stop it.
enum class TransferStart : uint8_t {
  kKeyCommand,    // ALT-S: inside a key command, which holds the TNC; Esc stops it
  kMacro,         // TRANSMIT: inside a macro run, which holds the TNC
  kReceivedText,  // a station's request, from the terminal loop: the TNC is not held
};

enum class TransferEnd : uint8_t {
  kSent,        // the whole file, the greeting and the end text
  kNotOpened,   // nothing sent
  kLinkEnded,   // the TNC reported the end of the link: nothing more went out
  kStopped,     // Esc: nothing more went out, the link stays
  kProgramEnd,  // ALT-X or the host's request to quit: the program is to end
};

// What the operator asks for while a file goes out.
enum class TransferKeys : uint8_t { kGoOn, kStop, kProgramEnd };

// The program's work for a transfer, from the floor above: every byte received during it
// (shown, logged and scanned as the terminal loop does), and the operator's keys and the
// host (stoppable: Esc may stop this transfer, and keys may be read; otherwise they are
// left for the terminal loop). Without hooks the received bytes are dropped and only the
// host's request to quit ends a transfer early.
struct TransferHooks {
  void (*received)(uint8_t b) = nullptr;
  TransferKeys (*keys)(bool stoppable) = nullptr;
};
void SetTransferHooks(const TransferHooks& hooks);

TransferEnd SendFile(core::Text name, TransferStart start);
// Whether a file is going out now: a station's request for a file is not answered meanwhile.
bool TransferRunning();

}  // namespace ops
