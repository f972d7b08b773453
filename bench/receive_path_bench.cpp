// The receive path, line to screen cell, with the real terminal loop on a headless console:
// what one received byte costs (under the virtual clock, so the figure is pure CPU time),
// and at which line speeds the loop keeps up in real time, without loss, under handshake
// S and H (a TNC that obeys XON/XOFF or RTS streams text as fast as the line carries it).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/terminal.h"
#include "core/settings.h"
#include "link/serial.h"
#include "link/tnc_port.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kAltX = 45;
constexpr uint64_t kBitsPerCharacter = 10;  // 8N1
constexpr int kRowWidth = 78;               // then CR LF, so the window scrolls

// Streams rows of text to the program as fast as the card takes them, and stops while the
// program holds it: on XOFF under handshake S, while RTS is off under H.
class StreamingTnc : public pc::Line {
 public:
  StreamingTnc(uint64_t bytes, char handshake) : remaining_(bytes), handshake_(handshake) {}

  void Apply(const pc::LineParams&) override {}
  void SetModemControl(bool, bool rts) override {
    if (handshake_ == 'H') Hold(!rts);
  }
  void SetBreak(bool) override {}
  pc::ModemStatus GetModemStatus() override { return {}; }
  void Send(uint8_t byte) override {
    if (handshake_ != 'S') return;
    if (byte == ascii::kXoff) Hold(true);
    if (byte == ascii::kXon) Hold(false);
  }
  bool Receive(uint8_t& byte) override {
    if (!started_ || held_ || remaining_ == 0) return false;
    byte = column_ == kRowWidth ? '\r' : column_ == kRowWidth + 1 ? '\n' : 'a' + column_ % 26;
    column_ = column_ == kRowWidth + 1 ? 0 : column_ + 1;
    --remaining_;
    const uint64_t nowUs = pc::NowUs();
    if (firstUs_ == 0) firstUs_ = nowUs;
    lastUs_ = nowUs;
    return true;
  }
  void Service(uint64_t) override {}

  // The stream begins when the terminal loop is about to run, so that the opening of the
  // port (which drains the receiver) takes nothing of it.
  void Start() { started_ = true; }
  uint64_t Remaining() const { return remaining_; }
  uint64_t FirstUs() const { return firstUs_; }
  uint64_t LastUs() const { return lastUs_; }
  int Stops() const { return stops_; }

 private:
  void Hold(bool on) {
    if (on && !held_ && remaining_ > 0) ++stops_;
    held_ = on;
  }

  uint64_t remaining_;
  char handshake_;
  bool started_ = false;
  bool held_ = false;
  int column_ = 0;
  uint64_t firstUs_ = 0;
  uint64_t lastUs_ = 0;
  int stops_ = 0;
};

struct RunResult {
  double bitsPerSecond = 0;
  uint32_t dropped = 0;
  int stops = 0;
};

// Runs the terminal loop until the TNC has sent `bytes` and all of them are on the screen.
RunResult ReceiveThroughTheLoop(bool virtualClock, uint16_t baud, char handshake, uint64_t bytes) {
  pc::UseVirtualClock(virtualClock);
  pc::ResetMachine();
  auto line = std::make_unique<StreamingTnc>(bytes, handshake);
  StreamingTnc* tnc = line.get();
  pc::AttachLine(1, std::move(line));

  core::SetDefaults();
  core::Settings.Baud = baud;
  core::Settings.DataBits = 8;
  core::Settings.Parity = 'N';
  core::Settings.Handshake = handshake;
  link::SetPortAddress(1, core::Settings.PortBase[1], 4);
  link::OpenTncPort();

  const uint64_t charUs = 1000000 * kBitsPerCharacter / baud;
  bool quitPushed = false;
  pc::SetIdleHook([&] {
    // Everything sent has been taken from the card and read from the ring.
    if (quitPushed || tnc->Remaining() > 0 || link::RxCount() > 0) return;
    if (pc::NowUs() - tnc->LastUs() < 3 * charUs) return;
    pc::PushExtendedKey(kAltX);
    quitPushed = true;
  });
  tnc->Start();
  app::TerminalLoop();
  pc::SetIdleHook(nullptr);

  RunResult result;
  const uint64_t spanUs = tnc->LastUs() - tnc->FirstUs();
  result.bitsPerSecond = spanUs == 0 ? 0 : 1e6 * double((bytes - 1) * kBitsPerCharacter) / spanUs;
  result.dropped = link::Driver().DroppedBytes;
  result.stops = tnc->Stops();
  link::ClosePort();
  return result;
}

// CPU time from the line to the screen cell: card, interrupt, ring, loop, console.
void BM_ReceivedByteToScreenCell(benchmark::State& state) {
  constexpr uint64_t kBytes = 200000;
  for (auto _ : state) ReceiveThroughTheLoop(true, 57600, 'N', kBytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBytes));
  state.counters["ns_per_byte"] = benchmark::Counter(
      double(state.iterations() * kBytes),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ReceivedByteToScreenCell)->Unit(benchmark::kMillisecond);

// Half a second of traffic in real time at a line speed: the speed achieved, the bytes the
// ring lost and how often the TNC had to be stopped. The handshake argument is its letter's
// code in the benchmark's name: 83 S, 72 H.
void BM_LineSpeedInRealTime(benchmark::State& state) {
  const auto baud = static_cast<uint16_t>(state.range(0));
  const char handshake = static_cast<char>(state.range(1));
  const uint64_t bytes = baud / kBitsPerCharacter / 2;
  RunResult result;
  for (auto _ : state) result = ReceiveThroughTheLoop(false, baud, handshake, bytes);
  state.counters["achieved_bit_per_s"] = result.bitsPerSecond;
  state.counters["of_line_speed"] = result.bitsPerSecond / baud;
  state.counters["dropped"] = result.dropped;
  state.counters["tnc_stops"] = result.stops;
}
BENCHMARK(BM_LineSpeedInRealTime)
    ->ArgsProduct({{9600, 19200, 38400, 57600}, {'S', 'H'}})
    ->ArgNames({"baud", "handshake"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A megabyte at 57600 bit/s from a TNC that obeys the handshake, under the virtual clock:
// the bytes the ring lost (none, under S and H) and how often the TNC was stopped.
void BM_MegabyteAt57600(benchmark::State& state) {
  const char handshake = static_cast<char>(state.range(0));
  RunResult result;
  for (auto _ : state) result = ReceiveThroughTheLoop(true, 57600, handshake, 1000000);
  state.counters["dropped"] = result.dropped;
  state.counters["tnc_stops"] = result.stops;
}
BENCHMARK(BM_MegabyteAt57600)
    ->Arg('S')
    ->Arg('H')
    ->ArgName("handshake")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
