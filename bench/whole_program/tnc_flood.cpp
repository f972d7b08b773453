// The TNC flood: frames at the channel's pace, the program's screen read all the while.
#include "tnc_flood.h"

#include <cstdio>

#include "../process_cpu.h"
#include "../program_on_modem.h"
#include "terminal_under_test.h"

namespace bench {

bool MeasureTncFlood(const std::string& binary, int seconds, Figures& figures) {
  ProgramOnModem running;
  std::string why;
  if (!running.Start(why, binary)) {
    std::fprintf(stderr, "TNC flood: %s\n", why.c_str());
    return false;
  }
  const pid_t program = running.Program().Pid();
  const ProcessUsage before = UsageOf(program);
  const uint64_t startNs = MonotonicNs();
  const uint64_t gapNs = 1000000000 / kBusyChannelFramesPerSecond;
  // The program's screen is read all the while, as a terminal reads it.
  auto readScreenUntil = [&running](uint64_t atNs) {
    while (MonotonicNs() < atNs) running.Program().Pump(1);
  };
  for (int frame = 0; frame < seconds * kBusyChannelFramesPerSecond; ++frame) {
    readScreenUntil(startNs + uint64_t(frame) * gapNs);
    running.modem.Send(BusyChannelFrame(frame));
  }
  readScreenUntil(startNs + uint64_t(seconds) * 1000000000);
  const ProcessUsage after = UsageOf(program);
  const double spanS = double(MonotonicNs() - startNs) / 1e9;
  figures.tncFloodWakeUpsPerS = double(after.wakeUps - before.wakeUps) / spanS;
  figures.tncFloodCpuPercent = double(after.cpuNs - before.cpuNs) / 1e9 / spanS * 100;
  return true;
}

}  // namespace bench
