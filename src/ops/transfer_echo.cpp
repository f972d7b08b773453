// The echo of a file as a queue of the characters sent. The TNC echoes each character as
// it takes it, CR as CR LF; its own texts and the other station's come between the echoed
// lines (or, without the TNC's FLOW, between characters), so a received byte that is not
// the next one due leaves the queue as it is. A TNC without echo never takes from the
// queue: when nothing of the first characters sent has come back, the watch ends. An echo
// that stops halfway (lost in a TNC's full buffer) is given up after a long run of other
// text, so that the rest of the queue cannot take the other station's text for echo.
#include "ops/transfer_echo.h"

#include <cstddef>

#include "ascii/control_chars.h"

namespace ops {

namespace {

constexpr size_t kQueueRoom = 4096;         // more than the TNC holds of its echo
constexpr uint32_t kEchoSilentAfter = 512;  // characters sent without any echo: ECHO OFF
constexpr uint32_t kEchoLostAfter = 1024;   // other bytes received while the echo is due

struct EchoQueue {
  uint8_t chars[kQueueRoom] = {};
  size_t head = 0;
  size_t count = 0;
  uint32_t sentWithoutEcho = 0;
  uint32_t othersWhileDue = 0;
  bool echoSeen = false;
  bool lfDue = false;  // the LF that the TNC adds to the echo of a CR
  bool watching = false;
};
EchoQueue queue;

}  // namespace

void StartEchoWatch() {
  queue = EchoQueue{};
  queue.watching = true;
}

void EndEchoWatch() {
  queue.watching = false;
  if (!queue.echoSeen) ForgetFileEcho();
}

void ForgetFileEcho() {
  queue = EchoQueue{};
}

void NoteFileCharSent(uint8_t ch) {
  if (!queue.watching) return;
  if (!queue.echoSeen && ++queue.sentWithoutEcho > kEchoSilentAfter) {
    ForgetFileEcho();
    return;
  }
  if (queue.count == kQueueRoom) {  // the oldest is given up
    queue.head = (queue.head + 1) % kQueueRoom;
    --queue.count;
  }
  queue.chars[(queue.head + queue.count) % kQueueRoom] = ch;
  ++queue.count;
}

bool TakeFileEcho(uint8_t b) {
  if (queue.lfDue) {
    queue.lfDue = false;
    if (b == ascii::kLf) return true;
  }
  if (queue.count == 0) return false;
  if (queue.chars[queue.head] != b) {
    if (++queue.othersWhileDue > kEchoLostAfter) ForgetFileEcho();
    return false;
  }
  queue.othersWhileDue = 0;
  queue.head = (queue.head + 1) % kQueueRoom;
  --queue.count;
  queue.echoSeen = true;
  queue.lfDue = b == ascii::kCr;
  return true;
}

}  // namespace ops
