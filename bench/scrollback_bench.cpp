// What paging back costs: the built binary on a pty with 300 received lines behind its
// terminal window; one Shift-PgUp from the live screen, until the emulator shows the page of
// history, in CPU time of the program (decoding the key, composing the view, redrawing the
// 24 rows). Shift-End goes back to the live screen between the measured pages. And what the
// host's view adds to every look at the screen while text arrives: composing the frame of a
// live 80x24 terminal (on 80x25 the view hands the console's cells on as they are).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/screen_view/row_history.h"
#include "platform/screen_view/screen_view.h"
#include "process_cpu.h"
#include "program_in_pty.h"

namespace {

constexpr int kLines = 300;
constexpr int kTimeoutMs = 20000;  // 300 lines take some seconds at 9600 bit/s
constexpr int kSettleMs = 20;
constexpr char kShiftPageUp[] = "\x1b[5;2~";
constexpr char kShiftEnd[] = "\x1b[1;2F";
constexpr char kMark[] = "R\u00fcckblick -";

void PageBackOneScreen(benchmark::State& state) {
  bench::ProgramInPty running;
  if (!running.Ready()) {
    state.SkipWithError("the program did not reach its terminal loop");
    return;
  }
  support::PtyProgram& program = running.Program();
  std::string text;
  char line[32];
  for (int n = 1; n <= kLines; ++n) {
    std::snprintf(line, sizeof line, "line %03d\r\n", n);
    text += line;
  }
  running.Tnc().Send(text);
  if (!program.WaitForText("line 300", kTimeoutMs)) {
    state.SkipWithError("the lines did not arrive");
    return;
  }
  program.Pump(200);
  const pid_t pid = program.Pid();
  double cpuUsTotal = 0;
  for (auto _ : state) {
    const uint64_t cpuStart = bench::CpuTimeNs(pid);
    program.Send(kShiftPageUp);
    const bool shown = program.WaitUntil([&] { return program.Screen().Shows(kMark); }, kTimeoutMs);
    program.Pump(kSettleMs);
    const double cpuUs = static_cast<double>(bench::CpuTimeNs(pid) - cpuStart) / 1e3;
    if (!shown) {
      state.SkipWithError("the page did not appear");
      return;
    }
    state.SetIterationTime(cpuUs / 1e6);
    cpuUsTotal += cpuUs;

    program.Send(kShiftEnd);
    program.WaitUntil([&] { return !program.Screen().Shows(kMark); }, kTimeoutMs);
    program.Pump(kSettleMs);
  }
  state.counters["cpu_us_per_page"] = cpuUsTotal / static_cast<double>(state.iterations());
}

BENCHMARK(PageBackOneScreen)->Iterations(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ComposeLiveFrame(benchmark::State& state) {
  uint8_t cells[pc::kVideoBytes] = {};
  pc::RowHistory history;
  uint8_t row[pc::kScreenRowBytes] = {};
  for (int n = 0; n < 100; ++n) history.Push(row);
  pc::ViewSource source;
  source.cells = cells;
  source.history = &history;
  source.cursorRow = pc::kScreenRows - 2;
  pc::ScreenView view;
  view.SetTerminalSize(static_cast<int>(state.range(0)), pc::kScreenColumns, 0);
  view.Tick(100000000);  // after the notice
  for (auto _ : state) {
    benchmark::DoNotOptimize(view.Compose(source).cells);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ComposeLiveFrame)->ArgName("rows")->Arg(25)->Arg(24);

}  // namespace
