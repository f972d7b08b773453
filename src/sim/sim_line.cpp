// Placeholder.
#include "sim/sim_line.h"
namespace sim {
std::unique_ptr<pc::Line> OpenSimLine(const std::string&, std::string& why) { why = "Simulator fehlt"; return nullptr; }
}  // namespace sim
