// libFuzzer target for what comes from the radio: the bytes of a KISS modem go through the
// KISS decoder and the AX.25 decoder into the built-in TNC's radio side, whose links answer
// them, with time running on between chunks. Any crash, hang, leak or undefined behaviour
// is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tnc/kiss/kiss_radio.h"
#include "tnc/tnc.h"

namespace {

class NullModem final : public tnc::ModemPort {
 public:
  void Write(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NullModem modem;
  tnc::KissRadio* radio = nullptr;
  tnc::Tnc tnc({}, [&](const tnc::RadioContext& context) {
    auto made = std::make_unique<tnc::KissRadio>(context, modem);
    radio = made.get();
    return made;
  });
  radio->ModemUp();
  uint64_t nowUs = 0;
  // A short call makes frames for the links easy to find: "MYCALL A" and stream A connected
  // to "B", so that frames from B reach a link.
  for (char c : std::string_view("MYCALL A\rUSERS 0\rC B\r")) {
    tnc.Feed(static_cast<uint8_t>(c), nowUs += 1000);
  }
  // The first byte of each chunk lets time run (in tenths of a second) before the rest.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < input.size();) {
    const size_t chunk = std::min<size_t>(input.size() - at, 64);
    nowUs += uint64_t(static_cast<uint8_t>(input[at])) * 100'000;
    tnc.Advance(nowUs);
    radio->FromModem(input.substr(at + 1, chunk - 1));
    uint8_t byte = 0;
    while (tnc.Poll(nowUs, byte)) {
    }
    at += chunk;
  }
  tnc::Frame frame;
  (void)tnc::DecodeFrame(input, frame);
  return 0;
}
