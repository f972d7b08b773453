// TCP and RFC 2217 lines: the connection, the Telnet decoder, option negotiation and the
// COM-PORT-OPTION commands.
#include "platform/tcp_line.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/tcp_connect.h"

namespace pc {

namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kOptionBinary = 0;
constexpr uint8_t kOptionSuppressGoAhead = 3;
constexpr uint8_t kOptionComPort = 44;

// COM-PORT-OPTION commands, client to server; the server answers with the code + 100.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kSetModemStateMask = 11;
constexpr uint8_t kNotifyModemState = 7 + 100;

constexpr uint8_t kControlBreakOn = 5;
constexpr uint8_t kControlBreakOff = 6;
constexpr uint8_t kControlDtrOn = 8;
constexpr uint8_t kControlDtrOff = 9;
constexpr uint8_t kControlRtsOn = 11;
constexpr uint8_t kControlRtsOff = 12;

constexpr uint8_t kModemCts = 0x10;
constexpr uint8_t kModemDsr = 0x20;

constexpr size_t kMaxSubnegotiation = 64;
constexpr size_t kReadChunk = 256;
constexpr size_t kMaxPendingOutput = 65536;

uint8_t ParityCode(char parity) {
  switch (parity) {
    case 'O':
      return 2;
    case 'E':
      return 3;
    case 'M':
      return 4;
    case 'S':
      return 5;
    default:
      return 1;
  }
}

bool AcceptedOption(uint8_t option) {
  return option == kOptionBinary || option == kOptionSuppressGoAhead || option == kOptionComPort;
}

}  // namespace

bool ParseHostPort(const std::string& text, std::string& host, uint16_t& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  std::string digits = text.substr(colon + 1);
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  long value = std::strtol(digits.c_str(), nullptr, 10);
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

void TelnetDecoder::Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& data,
                         std::vector<Command>& commands) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          data.push_back(b);
        }
        break;
      case State::kIac:
        if (b == kIac) {
          data.push_back(kIac);
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          current_ = Command{b, 0, {}};
          state_ = State::kOption;
        } else if (b == kSb) {
          current_ = Command{kSb, 0, {}};
          state_ = State::kSbOption;
        } else {
          state_ = State::kData;  // NOP, GA and the other one-byte commands
        }
        break;
      case State::kOption:
        current_.option = b;
        commands.push_back(current_);
        state_ = State::kData;
        break;
      case State::kSbOption:
        current_.option = b;
        state_ = State::kSbData;
        break;
      case State::kSbData:
        if (b == kIac) {
          state_ = State::kSbIac;
        } else if (current_.payload.size() < kMaxSubnegotiation) {
          current_.payload.push_back(b);
        }
        break;
      case State::kSbIac:
        if (b == kSe) {
          commands.push_back(current_);
          state_ = State::kData;
        } else {
          if (b == kIac && current_.payload.size() < kMaxSubnegotiation) {
            current_.payload.push_back(kIac);
          }
          state_ = State::kSbData;
        }
        break;
    }
  }
}

std::unique_ptr<TcpLine> TcpLine::Open(const std::string& hostPort, bool rfc2217,
                                       std::string& why) {
  std::string host;
  uint16_t port = 0;
  if (!ParseHostPort(hostPort, host, port)) {
    why = "\"" + hostPort + "\" ist nicht HOST:PORT";
    return nullptr;
  }
  std::vector<ServerAddress> addresses;
  if (!ResolveServer(host, port, addresses, why)) return nullptr;
  int fd = ConnectNow(addresses, host + ":" + std::to_string(port), why);
  if (fd < 0) return nullptr;
  return OnSocket(fd, rfc2217);
}

std::unique_ptr<TcpLine> TcpLine::OnSocket(int fd, bool rfc2217) {
  std::unique_ptr<TcpLine> line(new TcpLine(fd, rfc2217));
  if (rfc2217) {
    line->weWill_[kOptionBinary] = line->weWill_[kOptionComPort] = true;
    line->theyWill_[kOptionBinary] = true;
    line->Queue(
        {kIac, kWill, kOptionBinary, kIac, kDo, kOptionBinary, kIac, kWill, kOptionComPort});
  }
  return line;
}

TcpLine::TcpLine(int fd, bool rfc2217) : fd_(fd), rfc2217_(rfc2217) {}

TcpLine::~TcpLine() {
  close(fd_);
}

void TcpLine::Apply(const LineParams& params) {
  paramsGiven_ = true;
  params_ = params;
  if (comPortAgreed_) SendSettings();
}

void TcpLine::SetModemControl(bool dtr, bool rts) {
  bool changed = !controlGiven_ || dtr != dtr_ || rts != rts_;
  controlGiven_ = true;
  dtr_ = dtr;
  rts_ = rts;
  if (comPortAgreed_ && changed) SendControl();
}

void TcpLine::SetBreak(bool on) {
  if (on == break_) return;
  break_ = on;
  if (comPortAgreed_) SendComPort(kSetControl, {on ? kControlBreakOn : kControlBreakOff});
}

void TcpLine::SendSettings() {
  uint32_t baud = params_.baud;
  SendComPort(kSetBaudRate, {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                             static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)});
  SendComPort(kSetDataSize, {static_cast<uint8_t>(params_.dataBits)});
  SendComPort(kSetParity, {ParityCode(params_.parity)});
  SendComPort(kSetStopSize, {static_cast<uint8_t>(params_.stopBits)});
}

void TcpLine::SendControl() {
  SendComPort(kSetControl, {dtr_ ? kControlDtrOn : kControlDtrOff});
  SendComPort(kSetControl, {rts_ ? kControlRtsOn : kControlRtsOff});
}

void TcpLine::SendComPort(uint8_t command, const std::vector<uint8_t>& value) {
  std::vector<uint8_t> bytes = {kIac, kSb, kOptionComPort, command};
  for (uint8_t b : value) {
    bytes.push_back(b);
    if (b == kIac) bytes.push_back(kIac);
  }
  bytes.insert(bytes.end(), {kIac, kSe});
  Queue(bytes);
}

void TcpLine::Negotiate(uint8_t verb, uint8_t option) {
  bool accepted = AcceptedOption(option);
  if (verb == kDo || verb == kDont) {
    bool want = verb == kDo && accepted;
    if (option == kOptionComPort) comPortAgreed_ = want;
    if (want != weWill_[option] || (verb == kDo && !accepted)) {
      weWill_[option] = want;
      Queue({kIac, want ? kWill : kWont, option});
    }
    if (option == kOptionComPort && want) {
      // The server takes our settings from now on: give it what the card has asked for.
      SendComPort(kSetModemStateMask, {kModemCts | kModemDsr});
      if (paramsGiven_) SendSettings();
      if (controlGiven_) SendControl();
      if (break_) SendComPort(kSetControl, {kControlBreakOn});
    }
  } else {
    bool want = verb == kWill && option != kOptionComPort && accepted;
    if (want != theyWill_[option] || (verb == kWill && !want)) {
      theyWill_[option] = want;
      Queue({kIac, want ? kDo : kDont, option});
    }
  }
}

void TcpLine::Handle(const TelnetDecoder::Command& command) {
  if (command.verb != kSb) {
    Negotiate(command.verb, command.option);
    return;
  }
  if (command.option == kOptionComPort && command.payload.size() >= 2 &&
      command.payload[0] == kNotifyModemState) {
    modem_.cts = (command.payload[1] & kModemCts) != 0;
    modem_.dsr = (command.payload[1] & kModemDsr) != 0;
  }
}

void TcpLine::Send(uint8_t byte) {
  if (!failure_.empty()) return;
  if (rfc2217_ && byte == kIac) {
    Queue({kIac, kIac});
  } else {
    Queue({byte});
  }
}

bool TcpLine::SendWhole(std::string_view bytes, size_t mostWaitingBytes) {
  if (!failure_.empty()) return false;
  std::vector<uint8_t> escaped;
  escaped.reserve(bytes.size());
  for (char c : bytes) {
    escaped.push_back(static_cast<uint8_t>(c));
    if (rfc2217_ && escaped.back() == kIac) escaped.push_back(kIac);
  }
  if (!FitsWhole(output_.size(), escaped.size(), std::min(mostWaitingBytes, kMaxPendingOutput))) {
    return false;
  }
  output_.insert(output_.end(), escaped.begin(), escaped.end());
  FlushOutput();
  return true;
}

void TcpLine::Queue(const std::vector<uint8_t>& bytes) {
  if (!failure_.empty()) return;
  if (output_.size() + bytes.size() <= kMaxPendingOutput) {
    output_.insert(output_.end(), bytes.begin(), bytes.end());
  }
  FlushOutput();
}

bool TcpLine::Receive(uint8_t& byte) {
  if (inputPos_ >= input_.size()) return false;
  byte = input_[inputPos_++];
  return true;
}

void TcpLine::Service(uint64_t) {
  if (!failure_.empty()) return;
  if (!output_.empty()) FlushOutput();
  if (inputPos_ >= input_.size()) ReadInput();
}

void TcpLine::ReadInput() {
  uint8_t chunk[kReadChunk];
  ssize_t got = recv(fd_, chunk, sizeof(chunk), 0);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    Fail();
    return;
  }
  if (got < 0) return;
  input_.clear();
  inputPos_ = 0;
  if (!rfc2217_) {
    input_.assign(chunk, chunk + got);
    return;
  }
  std::vector<TelnetDecoder::Command> commands;
  decoder_.Feed(chunk, static_cast<size_t>(got), input_, commands);
  for (const auto& command : commands) Handle(command);
}

void TcpLine::FlushOutput() {
  while (!output_.empty()) {
    ssize_t sent = send(fd_, output_.data(), output_.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      output_.erase(output_.begin(), output_.begin() + sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else {
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) Fail();
      return;
    }
  }
}

void TcpLine::Fail() {
  failure_ = "Verbindung zum Server getrennt";
  input_.clear();
  inputPos_ = 0;
  output_.clear();
}

}  // namespace pc
