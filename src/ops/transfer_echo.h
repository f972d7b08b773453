// The TNC's echo of a file that goes out: the characters sent are noted in order, and a
// received byte that is the next of them (or the LF of a CR's echo) is their echo, not text
// of the TNC or of the other station. So the echo of a file that holds "/$D" or "/$H" asks
// this station for nothing, and the echo of its last lines, which may come after the
// transfer, is known as such too.
#pragma once

#include <cstdint>

namespace ops {

// A transfer begins: what was noted of an earlier one is forgotten.
void StartEchoWatch();
void NoteFileCharSent(uint8_t ch);
// The transfer is over: the echo of its last characters may still come, unless the TNC
// has echoed nothing of it.
void EndEchoWatch();
// Nothing is expected (the program's start).
void ForgetFileEcho();
// Whether the received byte is the echo of the next character noted; it is then taken.
bool TakeFileEcho(uint8_t b);

}  // namespace ops
