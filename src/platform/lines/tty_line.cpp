// The host tty line: open and lock, raw settings, framing and speed, modem signals, break,
// non-blocking input and output, and the restore at close.
#include "platform/lines/tty_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/lines/tty_speed.h"

namespace pc {

namespace {

// What is read from the kernel at a time: the rest stays in the kernel's buffer until the
// card has taken these, so a slow program never makes the line drop anything.
constexpr size_t kReadChunk = 256;
// Output the peer does not take is kept up to this much, then dropped: for a writer that
// does not ask CanTakeBytes (the frames of a KISS modem, each of them whole or not at all).
constexpr size_t kMaxPendingOutput = 65536;

struct SpeedCode {
  uint32_t baud;
  speed_t code;
};
constexpr SpeedCode kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

std::string OpenFailure(int error) {
  switch (error) {
    case ENOENT:
      return "Ger\u00e4t nicht gefunden";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case EBUSY:
      return "Ger\u00e4t belegt";
    case ENXIO:
    case ENODEV:
      return "Ger\u00e4t nicht angeschlossen";
    default:
      return std::string("nicht zu \u00f6ffnen (") + std::strerror(error) + ")";
  }
}

tcflag_t DataBitsFlag(int dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

tcflag_t ParityFlags(char parity) {
  switch (parity) {
    case 'O':
      return PARENB | PARODD;
    case 'E':
      return PARENB;
    case 'M':
      return PARENB | PARODD | CMSPAR;
    case 'S':
      return PARENB | CMSPAR;
    default:
      return 0;
  }
}

}  // namespace

std::unique_ptr<TtyLine> TtyLine::Open(const std::string& path, std::string& why) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = OpenFailure(errno);
    return nullptr;
  }
  auto refuse = [fd, &why](std::string reason) {
    close(fd);
    why = std::move(reason);
    return nullptr;
  };
  if (!isatty(fd)) return refuse("keine serielle Schnittstelle");
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return refuse("wird schon von einem anderen Programm benutzt");
  }
  if (ioctl(fd, TIOCEXCL) != 0) return refuse(OpenFailure(errno));
  termios found{};
  if (tcgetattr(fd, &found) != 0) return refuse(OpenFailure(errno));
  int signals = 0;
  bool hasModemSignals = ioctl(fd, TIOCMGET, &signals) == 0;

  std::unique_ptr<TtyLine> line(new TtyLine(fd, found, hasModemSignals));
  termios raw = found;
  cfmakeraw(&raw);
  raw.c_iflag &= ~(IXON | IXOFF | IXANY);
  raw.c_cflag &= ~CRTSCTS;  // the program does its own handshake
  raw.c_cflag |= CLOCAL | CREAD;
  // With VMIN 1 a non-blocking read gives EAGAIN when nothing is waiting, so that 0 means
  // the device hung up.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (!line->SetSettings(raw)) {
    why = OpenFailure(errno);
    return nullptr;
  }
  return line;
}

TtyLine::TtyLine(int fd, const termios& found, bool hasModemSignals)
    : fd_(fd),
      found_(found),
      inForce_(found),
      requested_(found),
      hasModemSignals_(hasModemSignals) {}

TtyLine::~TtyLine() {
  tcsetattr(fd_, TCSANOW, &found_);
  ioctl(fd_, TIOCNXCL);
  close(fd_);
}

bool TtyLine::SetSettings(const termios& settings) {
  requested_ = settings;
  if (tcsetattr(fd_, TCSANOW, &requested_) != 0) return false;
  if (tcgetattr(fd_, &inForce_) != 0) inForce_ = requested_;
  return true;
}

void TtyLine::Apply(const LineParams& params) {
  if (!failure_.empty()) return;
  termios settings = inForce_;
  settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  settings.c_cflag |= DataBitsFlag(params.dataBits) | ParityFlags(params.parity);
  if (params.stopBits == 2) settings.c_cflag |= CSTOPB;
  const SpeedCode* standard = nullptr;
  for (const SpeedCode& speed : kSpeeds) {
    if (speed.baud == params.baud) standard = &speed;
  }
  if (standard) {
    cfsetispeed(&settings, standard->code);
    cfsetospeed(&settings, standard->code);
  }
  // A speed without a Bxxx code: termios2 sets it exactly.
  const bool applied =
      SetSettings(settings) &&
      (standard || (SetTtySpeed(fd_, params.baud) && tcgetattr(fd_, &inForce_) == 0));
  if (!applied) SettingsNotTaken();
}

// A tty that refuses a setting (EINVAL: a speed or a frame its driver cannot do) keeps the
// ones in force, and the line goes on with them, as a card's registers always take what
// the program writes. One that is gone fails the line, as a read or a write would find it.
void TtyLine::SettingsNotTaken() {
  if (errno != EINVAL && errno != EINTR) Fail();
}

void TtyLine::SetModemControl(bool dtr, bool rts) {
  if (!failure_.empty() || !hasModemSignals_) return;
  int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (on) ioctl(fd_, TIOCMBIS, &on);
  if (off) ioctl(fd_, TIOCMBIC, &off);
}

void TtyLine::SetBreak(bool on) {
  if (!failure_.empty()) return;
  ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);  // a pty has no break: it refuses, and that is all
}

ModemStatus TtyLine::GetModemStatus() {
  int signals = 0;
  if (!failure_.empty() || !hasModemSignals_ || ioctl(fd_, TIOCMGET, &signals) != 0) {
    return {};
  }
  return {(signals & TIOCM_CTS) != 0, (signals & TIOCM_DSR) != 0};
}

void TtyLine::Send(uint8_t byte) {
  if (!failure_.empty()) return;
  if (output_.size() < kMaxPendingOutput) output_.push_back(byte);
  FlushOutput();
}

bool TtyLine::SendWhole(std::string_view bytes, size_t mostWaitingBytes) {
  if (!failure_.empty() ||
      !FitsWhole(output_.size(), bytes.size(), std::min(mostWaitingBytes, kMaxPendingOutput))) {
    return false;
  }
  output_.insert(output_.end(), bytes.begin(), bytes.end());
  FlushOutput();
  return true;
}

bool TtyLine::Receive(uint8_t& byte) {
  if (inputPos_ >= input_.size()) return false;
  byte = input_[inputPos_++];
  return true;
}

uint64_t TtyLine::ArrivedUs(uint64_t nowUs) const {
  return std::min(inputArrivedUs_, nowUs);
}

void TtyLine::Service(uint64_t nowUs) {
  if (!failure_.empty()) return;
  if (!output_.empty()) FlushOutput();
  if (resting_ && nowUs < restStartUs_ + kStreamRestLeastUs) return;
  if (inputPos_ >= input_.size() && inputMayWait_) ReadInput(nowUs);
}

void TtyLine::ReadInput(uint64_t nowUs) {
  input_.resize(kReadChunk);
  inputPos_ = 0;
  inputArrivedUs_ = resting_ ? restStartUs_ : nowUs;
  resting_ = false;
  ssize_t got = read(fd_, input_.data(), input_.size());
  inputMayWait_ = got == static_cast<ssize_t>(kReadChunk);
  if (got > 0) {
    input_.resize(static_cast<size_t>(got));
    if (restsDuringStreams_ && input_.size() >= kStreamChunk) {
      // Read again when the rest is over, whatever a poll would say meanwhile.
      resting_ = true;
      inputMayWait_ = true;
      restStartUs_ = nowUs;
      restEndsUs_ = nowUs + kStreamRestUs;
    }
    return;
  }
  input_.clear();
  if (got == 0 || (errno != EAGAIN && errno != EINTR)) Fail();
}

void TtyLine::FlushOutput() {
  while (!output_.empty()) {
    ssize_t written = write(fd_, output_.data(), output_.size());
    if (written > 0) {
      output_.erase(output_.begin(), output_.begin() + written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      if (written < 0 && errno != EAGAIN) Fail();
      return;
    }
  }
}

void TtyLine::Fail() {
  failure_ = "Verbindung zum Ger\u00e4t verloren";
  input_.clear();
  inputPos_ = 0;
  output_.clear();
}

}  // namespace pc
