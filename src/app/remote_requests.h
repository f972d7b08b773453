// What the station does for the remote requests of a connected station: "/$H" sends the
// help file, "/$R" switches remote mode on, and in remote mode "/$I" sends the info file
// and "/$D" ends the connection.
#pragma once

#include "core/remote_scanner.h"

namespace app {

void ActOnRemoteRequest(core::RemoteRequest request);
void Disconnect();

}  // namespace app
