// The built-in TNC wired to a serial card, with a KISS modem behind it.
#include "tnc/kiss_line.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/tcp_line.h"

namespace tnc {
namespace {

constexpr const char* kPrefix = "kiss:";
constexpr const char* kTcpPrefix = "tcp:";
constexpr const char* kDefaultTcpPort = "8001";
constexpr uint32_t kMaxSpeed = 4'000'000;
// A modem that does not answer is tried again after 3 s, then after ever longer pauses up
// to a minute: opening a TCP connection to a host that is away waits for its time-out.
constexpr uint64_t kFirstReopenUs = 3'000'000;
constexpr uint64_t kLongestReopenUs = 60'000'000;

TncConfig KissTncConfig(std::shared_ptr<ParameterStore> memory) {
  TncConfig config;
  config.memory = std::move(memory);
  config.product = "KORVIAN built-in TNC-2 for KISS modems";
  config.release = "Release 1.1.8 (KISS) - 32K RAM";
  return config;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool ParseKissDevice(const std::string& device, ModemAddress& address, std::string& why) {
  if (!StartsWith(device, kPrefix)) {
    why = "\"" + device + "\" ist keine kiss:-Leitung";
    return false;
  }
  std::string rest = device.substr(std::string(kPrefix).size());
  if (StartsWith(rest, kTcpPrefix)) {
    rest = rest.substr(std::string(kTcpPrefix).size());
    std::string host;
    uint16_t port = 0;
    // No port: a host name, an IPv4 address or a bracketed IPv6 address alone.
    const bool portGiven =
        !rest.empty() && rest.back() != ']' && rest.find(':') != std::string::npos;
    if (!portGiven) rest += std::string(":") + kDefaultTcpPort;
    if (!pc::ParseHostPort(rest, host, port)) {
      why = "\"" + device + "\": nach \"kiss:tcp:\" wird HOST[:PORT] erwartet";
      return false;
    }
    address = ModemAddress{true, rest, 0};
    return true;
  }
  const size_t comma = rest.find(',');
  address = ModemAddress{false, rest.substr(0, comma), 9600};
  if (address.where.empty() || address.where[0] != '/') {
    why =
        "\"" + device + "\": nach \"kiss:\" wird tcp:HOST[:PORT] oder GER\u00c4T[,TEMPO] erwartet";
    return false;
  }
  if (comma != std::string::npos) {
    const std::string speed = rest.substr(comma + 1);
    char* end = nullptr;
    unsigned long value = std::strtoul(speed.c_str(), &end, 10);
    if (speed.empty() || *end != '\0' || value == 0 || value > kMaxSpeed) {
      why = "\"" + device + "\": das Tempo nach dem Komma ist keine Zahl von 1 bis 4000000";
      return false;
    }
    address.speed = static_cast<uint32_t>(value);
  }
  return true;
}

// A card comes out of reset with RTS off: the sign-on waits until a driver raises it.
KissLine::KissLine(const ModemAddress& address, uint64_t nowUs,
                   std::shared_ptr<ParameterStore> memory)
    : address_(address),
      tnc_(
          KissTncConfig(std::move(memory)),
          [this](const RadioContext& context) {
            ModemPort& modem = *this;
            auto radio = std::make_unique<KissRadio>(context, modem);
            radio_ = radio.get();
            return radio;
          },
          nowUs) {
  tnc_.SetRts(false);
  OpenModem(nowUs);
}

KissLine::~KissLine() = default;

void KissLine::Apply(const pc::LineParams& params) {
  tnc_.SetLineFormat(LineFormat{0, params.dataBits});
}

void KissLine::SetModemControl(bool /*dtr*/, bool rts) {
  tnc_.SetRts(rts);
}

void KissLine::SetBreak(bool on) {
  tnc_.SetBreak(on, pc::NowUs());
}

pc::ModemStatus KissLine::GetModemStatus() {
  return pc::ModemStatus{tnc_.Cts(), true};
}

void KissLine::Send(uint8_t byte) {
  tnc_.Feed(byte, pc::NowUs());
}

bool KissLine::Receive(uint8_t& byte) {
  return tnc_.Poll(pc::NowUs(), byte);
}

void KissLine::Service(uint64_t nowUs) {
  tnc_.Advance(nowUs);
  if (!modem_) {
    if (nowUs >= reopenUs_) OpenModem(nowUs);
    return;
  }
  const std::string bytes = modem_->Read(nowUs);
  if (!modem_->Failure().empty()) {
    ModemLost(nowUs);
    return;
  }
  if (!bytes.empty()) radio_->FromModem(bytes);
}

int KissLine::PollDescriptor() const {
  return modem_ ? modem_->PollDescriptor() : -1;
}

uint64_t KissLine::NextEventUs() const {
  return std::min(tnc_.NextTimerUs(), modem_ ? UINT64_MAX : reopenUs_);
}

std::string KissLine::LostNotice() const {
  return trouble_.empty() ? std::string() : trouble_ + " \u2013 warte aufs Modem \u2026";
}

void KissLine::Write(std::string_view bytes) {
  if (modem_) modem_->Write(bytes);
}

void KissLine::OpenModem(uint64_t nowUs) {
  std::string why;
  modem_ = address_.tcp ? pc::ByteStream::OpenTcp(address_.where, why)
                        : pc::ByteStream::OpenSerial(address_.where, address_.speed, why);
  if (!modem_) {
    trouble_ = "Modem " + address_.where + ": " + why;
    reopenUs_ = nowUs + reopenPauseUs_;
    reopenPauseUs_ = std::min(2 * reopenPauseUs_, kLongestReopenUs);
    return;
  }
  trouble_.clear();
  reopenPauseUs_ = kFirstReopenUs;
  radio_->ModemUp();
}

void KissLine::ModemLost(uint64_t nowUs) {
  trouble_ = "Modem " + address_.where + ": " + modem_->Failure();
  modem_.reset();
  radio_->ModemDown();
  reopenUs_ = nowUs + kFirstReopenUs;
}

std::unique_ptr<pc::Line> OpenKissLine(const std::string& device, std::string& why, int com) {
  ModemAddress address;
  if (!ParseKissDevice(device, address, why)) return nullptr;
  return std::make_unique<KissLine>(address, pc::NowUs(), StationParameterFile(com));
}

}  // namespace tnc
