// The receive path of the built binary as the user meets it: the CPU time the program takes
// for each byte that the TNC sends, from the COM1 pty to the host terminal, on an 80x25
// terminal and on an 80x24 one (whose view is composed for every redraw); and for each
// character of German text on a line in CP437 and on one in UTF-8. The TNC sends rows of
// text as fast as the line of 9600 bit/s carries them.
//
// With KORVIAN_BASELINE set to the path of another build of korvian (from before a change),
// each run of this build is followed by one of that build, and the change is reported.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/charset.h"
#include "process_cpu.h"
#include "program_in_pty.h"

namespace {

constexpr int kRows = 60;
constexpr int kRowWidth = 78;
constexpr int kTimeoutMs = 30000;

// Rows of letters; German ones have an umlaut or sharp s every eighth letter (CP437).
std::string Rows(bool german = false) {
  constexpr char kUmlauts[] = "\x84\x94\x81\xe1\x8e\x99\x9a";
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kRowWidth; ++column) {
      const bool umlaut = german && column % 8 == 7;
      text.push_back(umlaut ? kUmlauts[(row + column / 8) % 7] : 'a' + (row + column) % 26);
    }
    text += "\r\n";
  }
  return text;
}

// CP437 text as the host terminal shows it, or as a line in UTF-8 carries it.
std::string InUtf8(const std::string& cp437) {
  std::string utf8;
  for (char code : cp437) utf8 += pc::Utf8OfCp437(static_cast<uint8_t>(code));
  return utf8;
}

// The CPU time per character of one run: a fresh program, the rows (CP437) received in the
// line's set, drawn, settled.
bool CpuNsPerCharacter(const std::string& binary, int terminalRows, const std::string& text,
                       double& nsPerCharacter, const std::string& charset = "") {
  const std::string last = InUtf8(text.substr(text.size() - 2 - kRowWidth, kRowWidth));
  bench::ProgramInPty running(binary, terminalRows, "", charset);
  if (!running.Ready()) return false;
  support::PtyProgram& program = running.Program();
  const uint64_t cpuStart = bench::CpuTimeNs(program.Pid());
  running.Tnc().Send(charset == "utf-8" ? InUtf8(text) : text);
  if (!program.WaitForText(last, kTimeoutMs)) return false;
  program.Pump(50);
  const uint64_t cpuNs = bench::CpuTimeNs(program.Pid()) - cpuStart;
  nsPerCharacter = static_cast<double>(cpuNs) / static_cast<double>(text.size());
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
    if (!CpuNsPerCharacter(KORVIAN_BINARY, terminalRows, text, nsPerByte) ||
        (!baseline.empty() &&
         !CpuNsPerCharacter(baseline, terminalRows, text, baselineNsPerByte))) {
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

// German text on a line in CP437 (charset 0) and in UTF-8 (charset 1): what the line's set
// costs, in turns within each iteration so that both meet the same load of the machine.
void ReceiveGermanInPty(benchmark::State& state) {
  const std::string text = Rows(true);
  double cp437Total = 0;
  double utf8Total = 0;
  for (auto _ : state) {
    double cp437 = 0;
    double utf8 = 0;
    if (!CpuNsPerCharacter(KORVIAN_BINARY, 25, text, cp437) ||
        !CpuNsPerCharacter(KORVIAN_BINARY, 25, text, utf8, "utf-8")) {
      state.SkipWithError("the program did not take the rows");
      return;
    }
    state.SetIterationTime((cp437 + utf8) * static_cast<double>(text.size()) / 1e9);
    cp437Total += cp437;
    utf8Total += utf8;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["cp437_cpu_ns_per_character"] = cp437Total / iterations;
  state.counters["utf8_cpu_ns_per_character"] = utf8Total / iterations;
  state.counters["utf8_to_cp437"] = utf8Total / cp437Total;
}
BENCHMARK(ReceiveGermanInPty)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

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
