// Placeholder.
#include "core/status_line.h"
namespace core { void DrawStatusLine() {} }
