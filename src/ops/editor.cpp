// Placeholder.
#include "ops/editor.h"
namespace ops {
void EditFile() {}
void EditLog() {}
}  // namespace ops
