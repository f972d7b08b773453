// The Telnet decoder of the RFC 2217 line: a stream split into reads anywhere decodes to
// the same data and commands as in one read; every command is a negotiation or a
// subnegotiation of bounded size; and data free of IAC passes unchanged.
//
// Input: one seed for the splits, then the bytes the server sends.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/tcp_line.h"

namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kSb = 250;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;
constexpr size_t kMaxSubnegotiation = 64;

struct Decoded {
  std::vector<uint8_t> data;
  std::vector<pc::TelnetDecoder::Command> commands;
};

bool SameCommands(const std::vector<pc::TelnetDecoder::Command>& a,
                  const std::vector<pc::TelnetDecoder::Command>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.verb == y.verb && x.option == y.option && x.payload == y.payload;
  });
}

Decoded Decode(const uint8_t* bytes, size_t count, uint32_t seed) {
  pc::TelnetDecoder decoder;
  Decoded out;
  for (size_t at = 0; at < count;) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = std::min<size_t>(count - at, 1 + (seed >> 16) % 5);
    decoder.Feed(bytes + at, piece, out.data, out.commands);
    at += piece;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* stream = data + 1;
  const size_t count = size - 1;
  pc::TelnetDecoder decoder;
  Decoded whole;
  decoder.Feed(stream, count, whole.data, whole.commands);
  const Decoded split = Decode(stream, count, data[0]);
  fuzz::Check(split.data == whole.data, "split reads give the data of one read");
  fuzz::Check(SameCommands(split.commands, whole.commands),
              "split reads give the commands of one read");
  for (const auto& command : whole.commands) {
    fuzz::Check(command.verb == kSb || (command.verb >= kWill && command.verb <= kDont),
                "a command is a negotiation or a subnegotiation");
    fuzz::Check(command.payload.size() <= kMaxSubnegotiation, "a subnegotiation is bounded");
    fuzz::Check(command.verb == kSb || command.payload.empty(), "a negotiation has no payload");
  }
  if (std::find(stream, stream + count, kIac) == stream + count) {
    fuzz::Check(whole.data == std::vector<uint8_t>(stream, stream + count),
                "data without IAC passes unchanged");
  }
  return 0;
}
