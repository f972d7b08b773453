// The remote requests carried out, and the disconnect that "/$D" asks for.
#include "app/remote_requests.h"

#include <cstdint>

#include "core/settings.h"
#include "ops/file_send.h"
#include "output/output.h"
#include "platform/console.h"

namespace app {

namespace {

constexpr uint8_t kDisconnectCommand = 'D';

}  // namespace

void ActOnRemoteRequest(core::RemoteRequest request) {
  switch (request) {
    case core::RemoteRequest::kHelpFile:
      ops::SendFile(core::HelpFileName);
      break;
    case core::RemoteRequest::kRemoteOn:
      core::RemoteOn = true;
      break;
    case core::RemoteRequest::kInfoFile:
      if (core::RemoteOn) ops::SendFile(core::InfoFileName);
      break;
    case core::RemoteRequest::kDisconnect:
      if (core::RemoteOn) Disconnect();
      break;
    case core::RemoteRequest::kNone:
      break;
  }
}

void Disconnect() {
  pc::WriteText(" --> Disconnect von Gegenstation eingeleitet");
  pc::WriteLn();
  output::SendControl('C');  // the TNC's escape to its command mode
  output::SendReturn();
  output::SendChar(kDisconnectCommand);
  output::SendReturn();
  output::SendChar(kDisconnectCommand);
  output::SendReturn();
}

}  // namespace app
