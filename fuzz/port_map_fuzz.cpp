// KORVIAN.PRT as any bytes: the parse ends, every error names a line the text has, and each
// port keeps its default, loses its card (a faulty line), or gets a word the text holds.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/port_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents(reinterpret_cast<const char*>(data), size);
  const pc::PortMap map = pc::ParsePortMap(contents);
  const pc::PortMap defaults;

  const long lines = std::count(contents.begin(), contents.end(), '\n') + 1;
  for (const std::string& error : map.errors) {
    fuzz::Check(error.rfind("Zeile ", 0) == 0, "an error begins with its line: " + error);
    const long number = std::strtol(error.c_str() + 6, nullptr, 10);
    fuzz::Check(number >= 1 && number <= lines, "an error names a line of the text: " + error);
  }
  for (int port = 0; port < 4; ++port) {
    const std::string& device = map.devices[port];
    const bool fromText = !device.empty() && contents.find(device) != std::string::npos &&
                          device.find_first_of(" \t\n\v\f\r#") == std::string::npos;
    fuzz::Check(device == defaults.devices[port] || device.empty() || fromText,
                "a port's line is its default, none, or a word of the text: " + device);
  }
  fuzz::Check(pc::ParsePortMap(contents).errors == map.errors, "the parse is repeatable");
  return 0;
}
