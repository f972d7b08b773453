// Placeholder.
#include "platform/host.h"
namespace pc {
void StartHost() {}
void StopHost() {}
bool HostQuitRequested() { return false; }
void RenderNow() {}
void SuspendHost() {}
void ResumeHost() {}
}  // namespace pc
