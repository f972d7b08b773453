// Follows the TNC's text for the end of a link: "*** DISCONNECTED", "*** retry count
// exceeded", "*** CALL busy" and the return to the "cmd:" prompt at the start of a line,
// byte by byte so that a text split across reads is still found. The stream tags of
// the TNC ("|A" .. "|J") say whose link a line is about; the stream switches the program
// sends say which stream it sends on. The TNC's echo of a line sent that reads like one of
// these texts is no end. A transfer asks it whether its link has ended.
#pragma once

#include <cstdint>

namespace core {

// Forgets what is known of the streams and the lines (the program's start).
void ResetLinkEndWatch();
// A transfer begins: the echoes expected of earlier lines are forgotten.
void StartLinkEndWatch();
// Every byte that goes to the TNC.
void NoteSentToTnc(uint8_t b);
// Every byte that comes from the TNC; whether it completes a text that says the link of
// the stream sent on has ended (a line of another stream's link, or the echo of a line
// sent, does not).
bool NoteReceivedFromTnc(uint8_t b);

}  // namespace core
