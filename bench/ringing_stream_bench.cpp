// A received stream of lines that each ring the bell (BEL, bell on), at the pace of a
// 57600 bit/s line (5760 bytes a second) for 5 s, into the built binary on a pty with the
// log on: the share of the stream that reaches the log, the CPU it costs (percent of one
// core), and how long ALT-N, typed in the middle of the stream, takes to reach the TNC.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "process_cpu.h"
#include "program_in_pty.h"

namespace {

constexpr int kTicks = 50;  // 5 s
constexpr int kTickMs = 100;
constexpr size_t kBytesPerTick = 576;  // 5760 bytes a second
constexpr int kAltNTick = kTicks / 2;
constexpr int kTimeoutMs = 10000;

std::string RingingLines(size_t bytes) {
  std::string lines;
  for (int n = 0; lines.size() < bytes; ++n) {
    char line[40];
    std::snprintf(line, sizeof line, "RING %06d ................\a\r\n", n);
    lines += line;
  }
  lines.resize(bytes);
  return lines;
}

// The settings of the test fixture, at 57600 bit/s.
std::string SettingsAt57600() {
  std::ifstream in(std::string(KORVIAN_SOURCE_DIR) + "/tests/config/fixtures/KORVIAN.DEF",
                   std::ios::binary);
  std::string def((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string baud = "    9600 = BAUD";
  const size_t at = def.find(baud);
  if (at != std::string::npos) def.replace(at, baud.size(), "   57600 = BAUD");
  return def;
}

void RingingStream(benchmark::State& state) {
  bench::ProgramInPty running(KORVIAN_BINARY, 25, SettingsAt57600());
  if (!running.Ready()) {
    state.SkipWithError("the program did not reach its terminal loop");
    return;
  }
  support::PtyProgram& program = running.Program();
  support::PtyPeer& tnc = running.Tnc();
  program.Send("\x1bl");
  if (!program.WaitForText("Letzte Logdatei", kTimeoutMs)) state.SkipWithError("no log prompt");
  program.Send("\r");
  if (!program.WaitForText(">ON", kTimeoutMs)) state.SkipWithError("log not on");
  program.Pump(200);
  tnc.Receive(100);

  const std::string chunk = RingingLines(kBytesPerTick);
  for (auto _ : state) {
    const uint64_t cpuStart = bench::CpuTimeNs(program.Pid());
    const auto wallStart = std::chrono::steady_clock::now();
    size_t sentBytes = 0;
    size_t receivedBefore = 0;
    double altNMs = -1;
    std::chrono::steady_clock::time_point pressed;
    for (int tick = 0; tick < kTicks; ++tick) {
      const auto tickEnd = wallStart + std::chrono::milliseconds((tick + 1) * kTickMs);
      tnc.Send(chunk);
      sentBytes += chunk.size();
      if (tick == kAltNTick) {
        tnc.Receive(0);
        receivedBefore = tnc.Received().size();
        pressed = std::chrono::steady_clock::now();
        program.Send("\x1bn");
      }
      while (std::chrono::steady_clock::now() < tickEnd) {
        program.Pump(5);
        tnc.Receive(0);
        if (tick >= kAltNTick && altNMs < 0 &&
            tnc.Received().find("\x13\x11", receivedBefore) != std::string::npos) {
          altNMs =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed)
                  .count();
        }
      }
    }
    const double wallS =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const uint64_t cpuNs = bench::CpuTimeNs(program.Pid()) - cpuStart;
    program.Pump(500);
    program.Send("\x1bx");
    int exitCode = 0;
    program.WaitForExit(kTimeoutMs, exitCode);
    std::error_code error;
    const auto logBytes = std::filesystem::file_size(running.Dir() / "KORVIAN.LOG", error);
    state.SetIterationTime(wallS);
    state.counters["sent_bytes"] = static_cast<double>(sentBytes);
    state.counters["logged_bytes"] = error ? 0.0 : static_cast<double>(logBytes);
    state.counters["core_percent"] = static_cast<double>(cpuNs) / 1e9 / wallS * 100.0;
    state.counters["alt_n_ms"] = altNMs;
  }
}

BENCHMARK(RingingStream)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
