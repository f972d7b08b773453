// Placeholder.
#include "ops/tnc_config.h"
namespace ops {
void UploadTncConfig() {}
void SendGreeting() {}
}  // namespace ops
