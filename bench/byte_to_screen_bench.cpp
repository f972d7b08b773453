// The time from a byte written to the COM1 pty to its cell on the program's screen, as a
// terminal emulator reading the program's pty shows it. Each byte comes after a pause, as
// typed text from a remote station does; it lands on row 1, column after column.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_in_pty.h"

namespace {

constexpr int kColumnsUsed = 79;
constexpr int kLatencyLimitMs = 2000;
constexpr auto kPauseBetweenBytes = std::chrono::milliseconds(40);

void ByteToScreen(benchmark::State& state) {
  bench::ProgramInPty running;
  if (!running.Ready()) {
    state.SkipWithError("the program did not reach its terminal loop");
    return;
  }
  support::PtyProgram& program = running.Program();
  int column = 1;
  int pass = 0;
  std::vector<double> latenciesUs;
  for (auto _ : state) {
    // A letter that differs from what the cell held before.
    const char letter = static_cast<char>('A' + (column + pass) % 26);
    const auto start = std::chrono::steady_clock::now();
    running.Tnc().Send(std::string(1, letter));
    const bool shown = program.WaitUntil(
        [&] { return program.Screen().CharAt(column, 1) == static_cast<char32_t>(letter); },
        kLatencyLimitMs);
    const auto end = std::chrono::steady_clock::now();
    if (!shown) {
      state.SkipWithError("the byte did not reach the screen");
      return;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    latenciesUs.push_back(seconds * 1e6);

    state.PauseTiming();
    std::this_thread::sleep_for(kPauseBetweenBytes);
    if (++column > kColumnsUsed) {
      // Back to column 1 of the same row; its redraw is over before the next byte comes.
      running.Tnc().Send("\r");
      column = 1;
      ++pass;
      std::this_thread::sleep_for(kPauseBetweenBytes);
    }
    program.Pump(0);
    state.ResumeTiming();
  }
  std::sort(latenciesUs.begin(), latenciesUs.end());
  state.counters["median_us"] = latenciesUs[latenciesUs.size() / 2];
  state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
  state.counters["max_us"] = latenciesUs.back();
}

BENCHMARK(ByteToScreen)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
