// Placeholder.
#include "link/tnc_port.h"
namespace link { void OpenTncPort() {} }
