// Placeholder.
#include "macro/runner.h"
namespace macro {
void RunMacro() {}
void WaitForText(core::Text) {}
}  // namespace macro
