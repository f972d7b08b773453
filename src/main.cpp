// KORVIAN: a terminal program for amateur packet radio, on the virtual PC.
#include "app/program.h"
#include "platform/host.h"
#include "platform/port_map.h"
#include "sim/sim_line.h"

int main() {
  pc::RegisterLineFactory("sim", sim::OpenSimLine);
  pc::ConnectPortsFromMap();
  pc::StartHost();
  int exitCode = app::RunProgram();
  pc::StopHost();
  return exitCode;
}
