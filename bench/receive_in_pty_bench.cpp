// The receive path of the built binary as the user meets it: the CPU time the program takes
// for each byte that the TNC sends, from the COM1 pty to the host terminal, on an 80x25
// terminal and on an 80x24 one (whose view is composed for every redraw). The TNC sends
// rows of text as fast as the line of 9600 bit/s carries them.
//
// With KORVIAN_BASELINE set to the path of another build of korvian (from before a change),
// each run of this build is followed by one of that build, and the change is reported.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "process_cpu.h"
#include "program_in_pty.h"

namespace {

constexpr int kRows = 60;
constexpr int kRowWidth = 78;
constexpr int kTimeoutMs = 30000;

std::string Rows() {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kRowWidth; ++column) text.push_back('a' + (row + column) % 26);
    text += "\r\n";
  }
  return text;
}

// The CPU time per byte of one run: a fresh program, the rows received, drawn, settled.
bool CpuNsPerByte(const std::string& binary, int terminalRows, const std::string& text,
                  double& nsPerByte) {
  const std::string last = text.substr(text.size() - 2 - kRowWidth, kRowWidth);
  bench::ProgramInPty running(binary, terminalRows);
  if (!running.Ready()) return false;
  support::PtyProgram& program = running.Program();
  const uint64_t cpuStart = bench::CpuTimeNs(program.Pid());
  running.Tnc().Send(text);
  if (!program.WaitForText(last, kTimeoutMs)) return false;
  program.Pump(50);
  const uint64_t cpuNs = bench::CpuTimeNs(program.Pid()) - cpuStart;
  nsPerByte = static_cast<double>(cpuNs) / static_cast<double>(text.size());
  return true;
}

// One run of this build per iteration, and as the same iteration's next step one of the
// baseline when there is one, so that both meet the same load of the machine.
void ReceiveInPty(benchmark::State& state, const std::string& baseline) {
  const int terminalRows = static_cast<int>(state.range(0));
  const std::string text = Rows();
  double total = 0;
  double baselineTotal = 0;
  for (auto _ : state) {
    double nsPerByte = 0;
    double baselineNsPerByte = 0;
    if (!CpuNsPerByte(KORVIAN_BINARY, terminalRows, text, nsPerByte) ||
        (!baseline.empty() && !CpuNsPerByte(baseline, terminalRows, text, baselineNsPerByte))) {
      state.SkipWithError("the program did not take the rows");
      return;
    }
    state.SetIterationTime(nsPerByte * static_cast<double>(text.size()) / 1e9);
    total += nsPerByte;
    baselineTotal += baselineNsPerByte;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["cpu_ns_per_byte"] = total / iterations;
  if (baseline.empty()) return;
  state.counters["baseline_cpu_ns_per_byte"] = baselineTotal / iterations;
  state.counters["change_percent"] = (total / baselineTotal - 1) * 100;
}

const bool kRegistered = [] {
  const char* baseline = std::getenv("KORVIAN_BASELINE");
  benchmark::RegisterBenchmark("ReceiveInPty", ReceiveInPty,
                               std::string(baseline != nullptr ? baseline : ""))
      ->ArgName("rows")
      ->Arg(25)
      ->Arg(24)
      ->Iterations(10)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
