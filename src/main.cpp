// KORVIAN: a terminal program for amateur packet radio, on the virtual PC.
#include "core/program.h"
#include "platform/host.h"
#include "platform/port_map.h"
#include "sim/sim_line.h"
#include "tnc/kiss_line.h"

int main() {
  pc::RegisterLineFactory("sim", sim::OpenSimLine);
  pc::RegisterLineFactory("kiss", tnc::OpenKissLine);
  pc::ConnectPortsFromMap();
  pc::StartHost();
  int exitCode = core::RunProgram();
  pc::StopHost();
  return exitCode;
}
