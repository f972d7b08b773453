// A listening TCP socket on 127.0.0.1, non-blocking, as korvian-tnc serves its terminal
// and its KISS hub: nothing it offers is reachable from another machine.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

// The socket (-1 with the reason on failure); port 0 takes a free one, and port is then
// the one bound.
int ListenOnLoopback(uint16_t& port, int backlog, std::string& error);

}  // namespace tool
