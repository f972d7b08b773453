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

// One file at a time: a request that comes while a file goes out is not answered. A quit
// during the transfer is left to the terminal loop, which sees it next.
void SendRequestedFile(const core::Text& name) {
  if (!ops::TransferRunning()) ops::SendFile(name, ops::TransferStart::kReceivedText);
}

}  // namespace

void ActOnRemoteRequest(core::RemoteRequest request) {
  switch (request) {
    case core::RemoteRequest::kHelpFile:
      SendRequestedFile(core::HelpFileName);
      break;
    case core::RemoteRequest::kRemoteOn:
      core::RemoteOn = true;
      break;
    case core::RemoteRequest::kInfoFile:
      if (core::RemoteOn) SendRequestedFile(core::InfoFileName);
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
