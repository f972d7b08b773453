// YAPP's packets: a reader that takes the received byte stream one byte at a time and
// gives whole packets (a packet may come split over frames, or several in one), and the
// builders of the packets the program sends. With the checksum extension (YAPP-C) a data
// packet carries one more byte, the sum of its data bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ops {

enum class YappKind : uint8_t {
  kRcvRdy,    // RR  ACK 01
  kRcvFile,   // RF  ACK 02
  kAckEof,    // AF  ACK 03
  kAckEot,    // AT  ACK 04
  kCanAck,    // CA  ACK 05
  kRcvTpk,    // RT  ACK ACK: the receiver asks for checksums
  kSendInit,  // SI  ENQ 01
  kHeader,    // HD  SOH len name NUL size NUL [date time NUL]
  kData,      // DT  STX len data [checksum]
  kEof,       // EF  ETX 01
  kEot,       // ET  EOT 01
  kNotReady,  // NR  NAK len reason
  kResume,    // RE  NAK len 'R' NUL size NUL ['C' NUL]
  kCancel,    // CN  CAN len reason
  kText,      // TX  DLE len text, and the server's RI (ENQ 02 len files asked for)
  kUnknown,   // a byte no packet begins with, or a packet of an unknown code
};

struct YappPacket {
  YappKind kind = YappKind::kUnknown;
  std::string data;  // the bytes after len (without the checksum)
  bool checksumGood = true;
};

struct YappReader {
  bool withChecksum = false;  // data packets carry a checksum (YAPP-C)
  int stage = 0;              // 0: type, 1: code or len, 2: data, 3: checksum
  uint8_t type = 0;
  size_t length = 0;
  std::string data;
};

// Takes one byte; true when it completes a packet (then in packet).
bool ReadYappByte(YappReader& reader, uint8_t b, YappPacket& packet);

// The header's fields.
struct YappHeader {
  std::string name;
  uint32_t size = 0;
  bool hasStamp = false;
  uint32_t dosStamp = 0;
};
bool ParseYappHeader(std::string_view data, YappHeader& header);
// The resume's length received so far, and whether the receiver takes checksums.
bool ParseYappResume(std::string_view data, uint32_t& have, bool& withChecksum);

uint8_t YappChecksum(std::string_view data);

// Packets as sent.
std::string YappAck(YappKind kind);  // RR, RF, AF, AT, CA, RT
std::string YappSendInit();
std::string YappHeaderPacket(const YappHeader& header);
std::string YappDataPacket(std::string_view data, bool withChecksum);  // 1..256 bytes
std::string YappEof();
std::string YappEot();
std::string YappNotReady(std::string_view reason);
std::string YappResume(uint32_t have, bool withChecksum);
std::string YappCancel(std::string_view reason);

}  // namespace ops
