// Placeholder.
#include "platform/port_map.h"
namespace pc {
PortMap ParsePortMap(const std::string&) { return {}; }
void RegisterLineFactory(const std::string&, LineFactory) {}
std::unique_ptr<Line> OpenLine(const std::string&, std::string&) { return nullptr; }
void ConnectPortsFromMap(const char*) {}
}  // namespace pc
