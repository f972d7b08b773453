// The TNC-2 simulator wired to a serial card of the virtual PC. The card paces reception
// at the programmed speed itself, so the simulator's own output pacing stays off here.
#include "sim/sim_line.h"

#include "platform/clock.h"
#include "sim/radio.h"
#include "tnc/tnc.h"

namespace sim {
namespace {

class SimLine final : public pc::Line {
 public:
  // A card comes out of reset with RTS off: the sign-on waits until a driver raises it.
  SimLine() : tnc_(tnc::TncConfig{}, SimulatedWorld(), pc::NowUs()) { tnc_.SetRts(false); }

  void Apply(const pc::LineParams& params) override {
    tnc_.SetLineFormat(tnc::LineFormat{0, params.dataBits});
  }
  void SetModemControl(bool /*dtr*/, bool rts) override { tnc_.SetRts(rts); }
  void SetBreak(bool on) override { tnc_.SetBreak(on, pc::NowUs()); }
  pc::ModemStatus GetModemStatus() override { return pc::ModemStatus{tnc_.Cts(), true}; }
  void Send(uint8_t byte) override { tnc_.Feed(byte, pc::NowUs()); }
  bool Receive(uint8_t& byte) override { return tnc_.Poll(pc::NowUs(), byte); }
  void Service(uint64_t nowUs) override { tnc_.Advance(nowUs); }
  uint64_t NextEventUs() const override { return tnc_.NextTimerUs(); }

 private:
  tnc::Tnc tnc_;
};

}  // namespace

std::unique_ptr<pc::Line> OpenSimLine(const std::string& /*device*/, std::string& /*why*/) {
  return std::make_unique<SimLine>();
}

}  // namespace sim
