// The TNC-2 simulator as a line of the virtual PC ("sim" in KORVIAN.PRT).
#pragma once

#include <memory>
#include <string>

#include "platform/line.h"

namespace sim {

std::unique_ptr<pc::Line> OpenSimLine(const std::string& device, std::string& why);

}  // namespace sim
