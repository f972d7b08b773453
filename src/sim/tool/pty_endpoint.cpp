// The pty endpoint. The tool keeps only the master open: while no program has the slave
// open the master reports a hang-up, which is how the tool sees that no terminal is there
// (and stops polling the master, which would otherwise report it again at once).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/line.h"
#include "sim/tool/terminal_endpoint.h"

namespace tool {
namespace {

uint32_t BaudOf(speed_t speed) {
  struct Entry {
    speed_t code;
    uint32_t baud;
  };
  static constexpr Entry kSpeeds[] = {
      {B50, 50},       {B75, 75},         {B110, 110},      {B134, 134},     {B150, 150},
      {B200, 200},     {B300, 300},       {B600, 600},      {B1200, 1200},   {B1800, 1800},
      {B2400, 2400},   {B4800, 4800},     {B9600, 9600},    {B19200, 19200}, {B38400, 38400},
      {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
  for (const Entry& entry : kSpeeds) {
    if (entry.code == speed) return entry.baud;
  }
  return 9600;
}

class PtyEndpoint final : public TerminalEndpoint {
 public:
  PtyEndpoint(int master, std::string name) : master_(master), name_(std::move(name)) { Refresh(); }
  ~PtyEndpoint() override { close(master_); }

  std::string Name() const override { return name_; }
  int PollDescriptor() const override { return present_ ? master_ : -1; }
  short PollEvents(bool wantWrite) const override {
    return static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0));
  }

  void Refresh() override {
    pollfd probe{master_, POLLIN, 0};
    present_ = poll(&probe, 1, 0) >= 0 && !(probe.revents & POLLHUP);
    termios tio{};
    if (tcgetattr(master_, &tio) != 0) return;
    pc::LineParams params;
    params.baud = BaudOf(cfgetospeed(&tio));
    params.dataBits = (tio.c_cflag & CSIZE) == CS5   ? 5
                      : (tio.c_cflag & CSIZE) == CS6 ? 6
                      : (tio.c_cflag & CSIZE) == CS7 ? 7
                                                     : 8;
    params.parity = !(tio.c_cflag & PARENB) ? 'N' : (tio.c_cflag & PARODD) ? 'O' : 'E';
    params.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    format_ = tnc::LineFormat{pc::CharTimeUs(params), params.dataBits};
  }
  bool TerminalPresent() const override { return present_; }
  tnc::LineFormat Format() const override { return format_; }

  bool Read(std::vector<uint8_t>& bytes) override {
    uint8_t buffer[512];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) present_ = false;  // EIO: hung up
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
    return true;
  }
  bool Write(uint8_t byte) override {
    if (!present_) return false;
    ssize_t n = write(master_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) present_ = false;
    return false;
  }

 private:
  int master_;
  std::string name_;
  bool present_ = false;
  tnc::LineFormat format_;
};

}  // namespace

std::unique_ptr<TerminalEndpoint> OpenPtyEndpoint(std::string& error) {
  int master = -1, slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    error = std::string("openpty: ") + std::strerror(errno);
    return nullptr;
  }
  // Raw from the start, so that nothing the simulator writes is echoed back to it before a
  // terminal program has set the line up; 9600 bit/s like a TNC's factory setting.
  termios tio{};
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  tcsetattr(slave, TCSANOW, &tio);
  close(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  return std::make_unique<PtyEndpoint>(master, name);
}

}  // namespace tool
