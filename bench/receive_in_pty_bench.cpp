// The receive path of the built binary as the user meets it: the CPU time the program takes
// for each byte that the TNC sends, from the COM1 pty to the host terminal, on an 80x25
// terminal and on an 80x24 one (whose view is composed for every redraw). The TNC sends
// rows of text as fast as the line of 9600 bit/s carries them.
//
// With KORVIAN_BASELINE set to the path of another build of korvian (from before a change),
// the same runs are made with it too, one after the other, so both are measured alike.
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

void ReceiveInPty(benchmark::State& state, const std::string& binary) {
  const int terminalRows = static_cast<int>(state.range(0));
  const std::string text = Rows();
  const std::string last = text.substr(text.size() - 2 - kRowWidth, kRowWidth);
  double cpuNsPerByte = 0;
  for (auto _ : state) {
    bench::ProgramInPty running(binary, terminalRows);
    if (!running.Ready()) {
      state.SkipWithError("the program did not reach its terminal loop");
      return;
    }
    support::PtyProgram& program = running.Program();
    const uint64_t cpuStart = bench::CpuTimeNs(program.Pid());
    running.Tnc().Send(text);
    if (!program.WaitForText(last, kTimeoutMs)) {
      state.SkipWithError("the text did not arrive");
      return;
    }
    program.Pump(50);
    const uint64_t cpuNs = bench::CpuTimeNs(program.Pid()) - cpuStart;
    state.SetIterationTime(static_cast<double>(cpuNs) / 1e9);
    cpuNsPerByte += static_cast<double>(cpuNs) / static_cast<double>(text.size());
  }
  state.counters["cpu_ns_per_byte"] = cpuNsPerByte / static_cast<double>(state.iterations());
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("ReceiveInPty", ReceiveInPty, std::string(KORVIAN_BINARY))
      ->ArgName("rows")
      ->Arg(25)
      ->Arg(24)
      ->Iterations(10)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  const char* baseline = std::getenv("KORVIAN_BASELINE");
  if (baseline != nullptr && *baseline != '\0') {
    benchmark::RegisterBenchmark("ReceiveInPtyBaseline", ReceiveInPty, std::string(baseline))
        ->ArgName("rows")
        ->Arg(25)
        ->Arg(24)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
