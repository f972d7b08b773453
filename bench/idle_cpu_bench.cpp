// The CPU time that the idle program costs: the built binary on a pty, in its terminal
// loop after the banner, with nothing typed and nothing received, over 10 s of wall time;
// and the same while its line is lost for good and waited for, also with a typed key
// waiting for the line. Reported as the share of one core in percent, and as the process's
// wake-ups (voluntary context switches).
#include <benchmark/benchmark.h>

#include <chrono>

#include "process_cpu.h"
#include "program_in_pty.h"

namespace {

constexpr int kIdleSeconds = 10;

void MeasureIdle(benchmark::State& state, bench::ProgramInPty& running) {
  const pid_t pid = running.Program().Pid();
  for (auto _ : state) {
    const auto wallStart = std::chrono::steady_clock::now();
    const uint64_t cpuStart = bench::CpuTimeNs(pid);
    const uint64_t wakeUpsStart = bench::WakeUps(pid);
    running.Program().Pump(kIdleSeconds * 1000);
    const uint64_t cpuNs = bench::CpuTimeNs(pid) - cpuStart;
    const double wallS =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.SetIterationTime(wallS);
    state.counters["cpu_ms"] = static_cast<double>(cpuNs) / 1e6;
    state.counters["core_percent"] = static_cast<double>(cpuNs) / 1e9 / wallS * 100.0;
    state.counters["wake_ups"] = static_cast<double>(bench::WakeUps(pid) - wakeUpsStart);
  }
}

void IdleProgramCpu(benchmark::State& state) {
  bench::ProgramInPty running;
  if (!running.Ready()) {
    state.SkipWithError("the program did not reach its terminal loop");
    return;
  }
  MeasureIdle(state, running);
}

// COM1's pty closes and never comes back: the program waits for the device path; with
// keysTyped, a typed key waits for the line too (the held-line wait, which offers it again
// at every wake-up).
void LostLineProgramCpu(benchmark::State& state, const char* keysTyped) {
  bench::ProgramInPty running;
  if (!running.Ready()) {
    state.SkipWithError("the program did not reach its terminal loop");
    return;
  }
  running.UnplugTnc();
  if (!running.Program().WaitForText("Verbindung verloren", 5000)) {
    state.SkipWithError("the loss was not shown");
    return;
  }
  running.Program().Send(keysTyped);
  running.Program().Pump(200);
  MeasureIdle(state, running);
}

BENCHMARK(IdleProgramCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LostLineProgramCpu, NothingSent, "")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LostLineProgramCpu, AKeyWaiting, "a")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
