// Network serial servers as lines: "tcp:HOST:PORT" is a plain TCP stream (bytes both ways,
// CTS and DSR read as on); "rfc2217:HOST:PORT" speaks Telnet with the COM-PORT-OPTION
// (RFC 2217): speed, framing, DTR, RTS and break go to the server as SET-BAUDRATE,
// SET-DATASIZE, SET-PARITY, SET-STOPSIZE and SET-CONTROL; CTS and DSR come from its
// NOTIFY-MODEMSTATE; the byte FFh is doubled on the way out and undoubled on the way in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/line.h"

namespace pc {

// "HOST:PORT" (the port after the last colon, 1..65535; "[::1]:PORT" for IPv6).
bool ParseHostPort(const std::string& text, std::string& host, uint16_t& port);

// The receiving half of a Telnet stream. It keeps its state between calls, so a command
// split across two reads decodes the same as one read.
class TelnetDecoder {
 public:
  struct Command {
    uint8_t verb = 0;  // WILL, WONT, DO, DONT, or SB for a subnegotiation
    uint8_t option = 0;
    std::vector<uint8_t> payload;  // SB only: the bytes between the option and IAC SE
  };
  // Appends the data bytes to data and the commands to commands.
  void Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& data,
            std::vector<Command>& commands);

 private:
  enum class State { kData, kIac, kOption, kSbOption, kSbData, kSbIac };
  State state_ = State::kData;
  Command current_;
};

class TcpLine : public Line {
 public:
  // hostPort is "HOST:PORT"; nullptr with the reason (German) when no connection is made.
  static std::unique_ptr<TcpLine> Open(const std::string& hostPort, bool rfc2217, std::string& why);
  // The line on a connected non-blocking socket, which it owns from now on.
  static std::unique_ptr<TcpLine> OnSocket(int fd, bool rfc2217);
  ~TcpLine() override;
  TcpLine(const TcpLine&) = delete;
  TcpLine& operator=(const TcpLine&) = delete;

  void Apply(const LineParams& params) override;
  void SetModemControl(bool dtr, bool rts) override;
  void SetBreak(bool on) override;
  ModemStatus GetModemStatus() override { return modem_; }
  // Data waits while the socket has not taken all that was queued (commands included).
  bool CanTakeBytes() const override { return failure_.empty() && output_.empty(); }
  void Send(uint8_t byte) override;
  bool SendWhole(std::string_view bytes, size_t mostWaitingBytes) override;
  bool Receive(uint8_t& byte) override;
  void Service(uint64_t nowUs) override;
  // Polled only while the line wants input: bytes read but not yet taken by the card wait
  // for the card (whose RBR only the program frees), not for the descriptor.
  int PollDescriptor() const override {
    return failure_.empty() && inputPos_ >= input_.size() ? fd_ : -1;
  }
  std::string Failure() const override { return failure_; }

 private:
  TcpLine(int fd, bool rfc2217);
  void Negotiate(uint8_t verb, uint8_t option);
  void Handle(const TelnetDecoder::Command& command);
  void SendComPort(uint8_t command, const std::vector<uint8_t>& value);
  void SendSettings();
  void SendControl();
  void Queue(const std::vector<uint8_t>& bytes);
  void ReadInput();
  void FlushOutput();
  void Fail();

  int fd_ = -1;
  bool rfc2217_ = false;
  bool comPortAgreed_ = false;
  TelnetDecoder decoder_;
  bool weWill_[256] = {};
  bool theyWill_[256] = {};
  // What the card asked for last; sent when the server agrees to the option, and then on
  // every change.
  bool paramsGiven_ = false;
  LineParams params_;
  bool controlGiven_ = false;
  bool dtr_ = false;
  bool rts_ = false;
  bool break_ = false;
  ModemStatus modem_;
  std::vector<uint8_t> input_;
  size_t inputPos_ = 0;
  std::vector<uint8_t> output_;
  std::string failure_;
};

}  // namespace pc
