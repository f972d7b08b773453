// The built-in TNC on a KISS modem as a line of the virtual PC: "kiss:tcp:HOST[:PORT]"
// (a soundcard modem such as Direwolf, port 8001 unless given) or "kiss:DEVICE[,SPEED]" (a
// KISS TNC on a serial port, 9600 bit/s 8N1 unless given). The COM port talks to the TNC's
// terminal side; its radio side speaks KISS to the modem. A modem that is not there or goes
// away leaves the TNC running: frames to send are dropped, and the modem is opened again
// after 3 s, then after longer pauses (up to a minute) until it answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_stream.h"
#include "platform/line.h"
#include "tnc/kiss_radio.h"
#include "tnc/tnc.h"

namespace tnc {

struct ModemAddress {
  bool tcp = true;
  std::string where;      // "HOST:PORT" or the device path
  uint32_t speed = 9600;  // serial only
};

// Reads the device text of the port map; false with the reason (German).
bool ParseKissDevice(const std::string& device, ModemAddress& address, std::string& why);

class KissLine final : public pc::Line, private ModemPort {
 public:
  // memory: where the TNC keeps its parameters between runs (none: a cold start each time).
  KissLine(const ModemAddress& address, uint64_t nowUs,
           std::shared_ptr<ParameterStore> memory = nullptr);
  ~KissLine() override;

  void Apply(const pc::LineParams& params) override;
  void SetModemControl(bool dtr, bool rts) override;
  void SetBreak(bool on) override;
  pc::ModemStatus GetModemStatus() override;
  void Send(uint8_t byte) override;
  bool Receive(uint8_t& byte) override;
  void Service(uint64_t nowUs) override;
  int PollDescriptor() const override;
  uint64_t NextEventUs() const override;

  // Empty while the modem is there; otherwise why it is not, and that the TNC waits for
  // it (German): the virtual PC shows it over the screen as it shows a lost line.
  std::string LostNotice() const override;
  RadioCounts Counts() const { return radio_->Counts(); }

 private:
  void Write(std::string_view bytes) override;
  void OpenModem(uint64_t nowUs);
  void ModemLost(uint64_t nowUs);

  ModemAddress address_;
  std::unique_ptr<pc::ByteStream> modem_;
  KissRadio* radio_ = nullptr;
  Tnc tnc_;
  std::string trouble_;
  uint64_t reopenUs_ = 0;
  uint64_t reopenPauseUs_ = 3'000'000;
};

// The line factory for "kiss:...": the TNC on card com keeps its parameters in the station
// folder (StationParameterFile).
std::unique_ptr<pc::Line> OpenKissLine(const std::string& device, std::string& why, int com);

}  // namespace tnc
