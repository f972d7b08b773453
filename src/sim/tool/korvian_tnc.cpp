// korvian-tnc: the TNC-2 simulator for any terminal program. It serves the simulator on a
// new pseudo-terminal (printing the slave's path) or on a TCP port of 127.0.0.1 (printing
// "tcp:127.0.0.1:PORT"), and runs until it is killed, or until its standard input, when that
// is a pipe, reaches its end (so that a test that started it cannot leave it behind).
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_message.h"
#include "sim/radio.h"
#include "sim/tool/terminal_endpoint.h"
#include "tnc/tnc.h"

namespace {

constexpr const char* kUsage =
    "usage: korvian-tnc [--tcp PORT] [--baud BPS] [--air-baud BPS] [--txdelay MS]\n"
    "                   [--buffer BYTES] [--quiet] [--record-sent FILE]\n"
    "                   [--record-received FILE] [--help] [--version]\n"
    "Serves a simulated TNC-2 on a new pty (its path is printed) or, with --tcp, on\n"
    "127.0.0.1:PORT (0 picks a free port; \"tcp:127.0.0.1:PORT\" is printed).\n"
    "  --baud BPS           speed of the TCP line (a pty takes the speed its terminal sets)\n"
    "  --air-baud BPS       speed of the simulated radio channel (default 1200)\n"
    "  --txdelay MS         transmitter keying delay per transmission (default 300)\n"
    "  --buffer BYTES       the TNC's buffer for outgoing data (default 1024)\n"
    "  --quiet              no traffic of other stations for the monitor\n"
    "  --record-sent FILE   writes every byte the TNC sends to the terminal to FILE\n"
    "  --record-received FILE  writes every byte the terminal sends to FILE\n"
    "  -h, --help           this help\n"
    "  -V, --version        name and version\n";

struct Options {
  std::optional<uint16_t> tcpPort;
  uint32_t tcpBaud = 9600;
  tnc::TncConfig config;
  sim::AirSettings air;
  bool traffic = true;
  std::string recordSent;
  std::string recordReceived;
  bool help = false;
  bool version = false;
};

bool ParseUnsigned(const char* text, uint64_t highest, uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  unsigned long long parsed = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed > highest) return false;
  value = parsed;
  return true;
}

// Reads the options; on a fault, false with the argument that is wrong in `faulty`.
bool ParseOptions(int argc, char** argv, Options& options, std::string& faulty) {
  for (int i = 1; i < argc; ++i) {
    faulty = argv[i];
    std::string option = argv[i];
    if (option == "--quiet") {
      options.traffic = false;
      continue;
    }
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    if (option == "--version" || option == "-V") {
      options.version = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    faulty += std::string(" ") + value;
    uint64_t number = 0;
    if (option == "--tcp" && ParseUnsigned(value, 65535, number)) {
      options.tcpPort = static_cast<uint16_t>(number);
    } else if (option == "--baud" && ParseUnsigned(value, 1'000'000, number) && number > 0) {
      options.tcpBaud = static_cast<uint32_t>(number);
    } else if (option == "--air-baud" && ParseUnsigned(value, 1'000'000, number) && number > 0) {
      options.air.bitsPerSecond = static_cast<uint32_t>(number);
    } else if (option == "--txdelay" && ParseUnsigned(value, 10'000, number)) {
      options.air.txDelayMs = static_cast<uint32_t>(number);
    } else if (option == "--buffer" && ParseUnsigned(value, 1 << 20, number) && number >= 16) {
      options.config.bufferBytes = static_cast<size_t>(number);
    } else if (option == "--record-sent") {
      options.recordSent = value;
    } else if (option == "--record-received") {
      options.recordReceived = value;
    } else {
      return false;
    }
  }
  return true;
}

// One line on standard error, its outside texts (options, file names) with their control
// characters shown as \xNN, so that none reaches the terminal as a command.
void Complain(const std::string& text) {
  std::fputs(("korvian-tnc: " + pc::ShowControls(text) + "\n").c_str(), stderr);
}

uint64_t MonotonicUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// A file that gets every byte as it passes; flushed after each burst, since the tool ends by
// a signal.
class Recorder {
 public:
  bool Open(const std::string& path) {
    if (path.empty()) return true;
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
  }
  ~Recorder() {
    if (file_) std::fclose(file_);
  }
  void Add(uint8_t byte) {
    if (file_) std::fputc(byte, file_);
  }
  void Flush() {
    if (file_) std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
};

bool StdinIsPipe() {
  struct stat info {};
  return fstat(STDIN_FILENO, &info) == 0 && S_ISFIFO(info.st_mode);
}

int Serve(tool::TerminalEndpoint& endpoint, const Options& options, Recorder& sent,
          Recorder& received) {
  const uint64_t startUs = MonotonicUs();
  auto now = [startUs] { return MonotonicUs() - startUs; };
  tnc::Tnc tnc(options.config, sim::SimulatedWorld(options.air, options.traffic), now());
  const bool watchStdin = StdinIsPipe();
  // A byte taken from the simulator that the host has not accepted yet.
  bool haveUnsent = false;
  uint8_t unsentByte = 0;
  std::vector<uint8_t> input;

  for (;;) {
    endpoint.Refresh();
    tnc.SetRts(endpoint.TerminalPresent());
    tnc.SetLineFormat(endpoint.Format());

    input.clear();
    while (endpoint.Read(input)) {
    }
    for (uint8_t byte : input) {
      received.Add(byte);
      tnc.Feed(byte, now());
    }
    received.Flush();

    uint8_t byte = 0;
    while (haveUnsent || tnc.Poll(now(), byte)) {
      if (haveUnsent) byte = unsentByte;
      if (!endpoint.Write(byte)) {
        haveUnsent = endpoint.TerminalPresent();
        unsentByte = byte;
        break;
      }
      haveUnsent = false;
      sent.Add(byte);
    }
    sent.Flush();

    uint64_t nowUs = now();
    uint64_t nextUs = std::min(tnc.NextTimerUs(), haveUnsent ? UINT64_MAX : tnc.NextOutputUs());
    uint64_t waitUs = nextUs > nowUs ? nextUs - nowUs : 0;
    if (endpoint.PollDescriptor() < 0) waitUs = std::min(waitUs, endpoint.kRecheckUs);

    pollfd fds[2] = {};
    nfds_t count = 0;
    if (endpoint.PollDescriptor() >= 0) {
      fds[count++] = {endpoint.PollDescriptor(), endpoint.PollEvents(haveUnsent), 0};
    }
    if (watchStdin) fds[count++] = {STDIN_FILENO, POLLIN, 0};
    timespec timeout{static_cast<time_t>(waitUs / 1'000'000),
                     static_cast<long>(waitUs % 1'000'000 * 1000)};
    bool forever = waitUs > 3'600'000'000ull;
    if (ppoll(fds, count, forever ? nullptr : &timeout, nullptr) < 0 && errno != EINTR) {
      std::perror("korvian-tnc: ppoll");
      return 1;
    }
    if (watchStdin && (fds[count - 1].revents & (POLLIN | POLLHUP))) {
      char scratch[256];
      if (read(STDIN_FILENO, scratch, sizeof scratch) <= 0) return 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string faulty;
  if (!ParseOptions(argc, argv, options, faulty)) {
    Complain("faulty option: " + faulty);
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("korvian-tnc " KORVIAN_VERSION);
    return 0;
  }
  Recorder sent, received;
  for (auto [recorder, path] :
       {std::pair{&sent, &options.recordSent}, std::pair{&received, &options.recordReceived}}) {
    if (!recorder->Open(*path)) {
      Complain("cannot write the record file " + *path + ": " + std::strerror(errno));
      return 1;
    }
  }
  std::string error;
  std::unique_ptr<tool::TerminalEndpoint> endpoint =
      options.tcpPort ? tool::OpenTcpEndpoint(*options.tcpPort, options.tcpBaud, error)
                      : tool::OpenPtyEndpoint(error);
  if (!endpoint) {
    Complain(error);
    return 1;
  }
  std::printf("%s\n", endpoint->Name().c_str());
  std::fflush(stdout);
  return Serve(*endpoint, options, sent, received);
}
