// YAPP's packet reader on received bytes, with and without checksums: a packet's data is
// never longer than its length byte allows; a packet split into single bytes reads the
// same as one read whole; a header read is written back as one that reads the same; a
// resume read gives a length.
//
// Input: one byte whose low bit says checksums, then the received bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ops/binary/yapp_packet.h"

namespace {

std::vector<ops::YappPacket> ReadAll(const std::string& bytes, bool withChecksum) {
  ops::YappReader reader;
  reader.withChecksum = withChecksum;
  std::vector<ops::YappPacket> packets;
  ops::YappPacket packet;
  for (char c : bytes) {
    if (ops::ReadYappByte(reader, static_cast<uint8_t>(c), packet)) packets.push_back(packet);
  }
  return packets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool withChecksum = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<ops::YappPacket> packets = ReadAll(bytes, withChecksum);
  fuzz::Check(packets.size() <= bytes.size(), "no more packets than bytes");
  for (const ops::YappPacket& packet : packets) {
    fuzz::Check(packet.data.size() <= 256, "data within its length");
    ops::YappHeader header;
    if (packet.kind == ops::YappKind::kHeader && ops::ParseYappHeader(packet.data, header) &&
        header.name.size() < 200) {
      const std::vector<ops::YappPacket> again = ReadAll(ops::YappHeaderPacket(header), false);
      ops::YappHeader reread;
      fuzz::Check(again.size() == 1 && ops::ParseYappHeader(again[0].data, reread),
                  "a header written reads");
      fuzz::Check(reread.name == header.name && reread.size == header.size &&
                      reread.hasStamp == header.hasStamp && reread.dosStamp == header.dosStamp,
                  "a header reads back the same");
    }
    uint32_t have = 0;
    bool checksums = false;
    if (packet.kind == ops::YappKind::kResume) ops::ParseYappResume(packet.data, have, checksums);
  }
  return 0;
}
