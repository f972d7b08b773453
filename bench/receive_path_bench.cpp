// The receive path, line to screen cell, with the real terminal loop on a headless console:
// what one received character costs, on the default line and on one in UTF-8 (under the
// virtual clock, so the figure is pure CPU time), and at which line speeds the loop keeps
// up in real time, without loss, under handshake S and H (a TNC that obeys XON/XOFF or RTS
// streams text as fast as the line carries it).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/terminal.h"
#include "core/settings.h"
#include "link/serial.h"
#include "link/tnc_port.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/lines/charset_line.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kAltX = 45;
constexpr uint64_t kBitsPerCharacter = 10;  // 8N1
constexpr int kRowWidth = 78;               // then CR LF, so the window scrolls

// One row as the TNC's bytes: kRowWidth letters, then CR LF. German text has an umlaut or
// sharp s every eighth letter, in the bytes of the line's set (CP437, or UTF-8).
std::string Row(bool german, pc::Charset charset) {
  constexpr char kUmlauts[] = "\x84\x94\x81\xe1\x8e\x99\x9a";
  std::string row;
  for (int column = 0; column < kRowWidth; ++column) {
    const bool umlaut = german && column % 8 == 7;
    const char letter = umlaut ? kUmlauts[column / 8 % 7] : static_cast<char>('a' + column % 26);
    if (charset == pc::Charset::kUtf8) {
      row += pc::Utf8OfCp437(static_cast<uint8_t>(letter));
    } else {
      row.push_back(letter);
    }
  }
  return row + "\r\n";
}

// Streams rows of text to the program as fast as the card takes them, and stops while the
// program holds it: on XOFF under handshake S, while RTS is off under H.
class StreamingTnc : public pc::Line {
 public:
  StreamingTnc(uint64_t bytes, char handshake, std::string row)
      : remaining_(bytes), handshake_(handshake), row_(std::move(row)) {}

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
    byte = static_cast<uint8_t>(row_[at_]);
    at_ = at_ + 1 == row_.size() ? 0 : at_ + 1;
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
  std::string row_;
  size_t at_ = 0;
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
RunResult ReceiveThroughTheLoop(bool virtualClock, uint16_t baud, char handshake, uint64_t bytes,
                                pc::Charset charset = pc::Charset::kCp437, bool german = false) {
  pc::UseVirtualClock(virtualClock);
  pc::ResetMachine();
  auto line = std::make_unique<StreamingTnc>(bytes, handshake, Row(german, charset));
  StreamingTnc* tnc = line.get();
  pc::AttachLine(1, pc::WithCharset(std::move(line), charset));

  core::SetDefaults();
  core::Settings.Baud = baud;
  core::Settings.DataBits = 8;
  core::Settings.Parity = 'N';
  core::Settings.Handshake = handshake;
  serial::SetPortAddress(1, core::Settings.PortBase[1], 4);
  serial::OpenTncPort();

  const uint64_t charUs = 1000000 * kBitsPerCharacter / baud;
  bool quitPushed = false;
  pc::SetIdleHook([&] {
    // Everything sent has been taken from the card and read from the ring.
    if (quitPushed || tnc->Remaining() > 0 || serial::RxCount() > 0) return;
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
  result.dropped = serial::Driver().DroppedBytes;
  result.stops = tnc->Stops();
  serial::ClosePort();
  return result;
}

// CPU time from the line to the screen cell: card, interrupt, ring, loop, console; for the
// default line and for one in UTF-8 (charset 1), with ASCII rows and with German ones
// (german 1). Per character shown, as a UTF-8 umlaut takes two bytes on the line.
void BM_ReceivedByteToScreenCell(benchmark::State& state) {
  constexpr uint64_t kRows = 2500;
  const pc::Charset charset = state.range(0) == 1 ? pc::Charset::kUtf8 : pc::Charset::kCp437;
  const bool german = state.range(1) == 1;
  const uint64_t bytes = kRows * Row(german, charset).size();
  const uint64_t characters = kRows * (kRowWidth + 2);
  for (auto _ : state) ReceiveThroughTheLoop(true, 57600, 'N', bytes, charset, german);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * characters));
  state.counters["ns_per_character"] = benchmark::Counter(
      double(state.iterations() * characters),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ReceivedByteToScreenCell)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"charset", "german"})
    ->Unit(benchmark::kMillisecond);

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
