// YAPP's packets. The reader is outside input's first stop: a length byte says how much
// follows, so a packet is whole when its bytes have come, whatever the frames were.
#include "ops/binary/yapp_packet.h"

#include <cstdio>

namespace ops {

namespace {

// Turns a received byte stream into typed packets and builds the packets to send. The reader is a
// state machine whose whole state is in the caller's YappReader: the type byte leads to a fixed
// code or a length, the body is gathered to that length, and a data packet may end with a
// checksum. Header and resume bodies are then split at their NULs by the parse functions, while
// the builders write the same layouts. The caller sets withChecksum before the first data packet
// that carries a sum, since nothing here changes it.
constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCan = 0x18;
constexpr size_t kLongestField = 255;

enum Stage { kType = 0, kCodeOrLength = 1, kBody = 2, kChecksum = 3, kLengthAfterCode = 4 };

YappKind AckKind(uint8_t code) {
  switch (code) {
    case 1:
      return YappKind::kRcvRdy;
    case 2:
      return YappKind::kRcvFile;
    case 3:
      return YappKind::kAckEof;
    case 4:
      return YappKind::kAckEot;
    case 5:
      return YappKind::kCanAck;
    case kAck:
      return YappKind::kRcvTpk;
    default:
      return YappKind::kUnknown;
  }
}

// Packets of two bytes: a type and a code.
bool IsCodedType(uint8_t type) {
  return type == kAck || type == kEnq || type == kEtx || type == kEot;
}

bool IsLengthType(uint8_t type) {
  return type == kSoh || type == kStx || type == kNak || type == kCan || type == kDle;
}

YappKind KindOf(uint8_t type, std::string_view data) {
  switch (type) {
    case kSoh:
      return YappKind::kHeader;
    case kStx:
      return YappKind::kData;
    case kCan:
      return YappKind::kCancel;
    case kDle:
    // An ENQ gets here only with the body that follows its code 2; the other ENQ packets are named
    // in the reader.
    case kEnq:
      return YappKind::kText;
    case kNak:
      // The NUL after 'R' tells a resume from a refusal whose text merely begins with R.
      return data.size() >= 2 && data[0] == 'R' && data[1] == '\0' ? YappKind::kResume
                                                                   : YappKind::kNotReady;
    default:
      return YappKind::kUnknown;
  }
}

// Hands the body over and puts the reader back at the type stage, while withChecksum stays for the
// packets to come. It returns true so that the reader can end a packet in one statement.
bool Complete(YappReader& reader, YappPacket& packet, YappKind kind) {
  packet.kind = kind;
  packet.data = std::move(reader.data);
  reader.data.clear();
  reader.stage = kType;
  return true;
}

bool ReadDecimal(std::string_view digits, uint32_t& value) {
  // Ten digits hold the largest 32-bit value, and the bound keeps the 64-bit sum from overflowing
  // before the range test: 4294967295 passes, 4294967296 does not. On failure value is unchanged.
  if (digits.empty() || digits.size() > 10) return false;
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > UINT32_MAX) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

bool ReadHex(std::string_view digits, uint32_t& value) {
  value = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return false;
    value = (value << 4) | uint32_t(d);
  }
  return !digits.empty();
}

// The fields between NULs.
std::string_view NextField(std::string_view& rest, bool& found) {
  // Without a NUL the whole remainder is the field and rest becomes empty, so only found tells an
  // ended field from a cut one.
  const size_t nul = rest.find('\0');
  found = nul != std::string_view::npos;
  std::string_view field = rest.substr(0, nul);
  rest = found ? rest.substr(nul + 1) : std::string_view();
  return field;
}

std::string WithLength(uint8_t type, std::string_view body) {
  std::string packet;
  packet += static_cast<char>(type);
  // Length byte and body are cut at the same 255, or the receiver would lose step with the packets
  // after it.
  packet += static_cast<char>(body.size() > kLongestField ? kLongestField : body.size());
  packet += body.substr(0, kLongestField);
  return packet;
}

std::string Coded(uint8_t type, uint8_t code) {
  return std::string{static_cast<char>(type), static_cast<char>(code)};
}

}  // namespace

bool ReadYappByte(YappReader& reader, uint8_t b, YappPacket& packet) {
  // Set anew on each byte, as the caller may reuse the packet; only the checksum stage can make it
  // false.
  packet.checksumGood = true;
  switch (reader.stage) {
    case kType:
      reader.type = b;
      reader.data.clear();
      if (IsCodedType(b) || IsLengthType(b)) {
        reader.stage = kCodeOrLength;
        return false;
      }
      // A stray byte is reported as a packet of its own, so the next byte is again tried as a
      // type.
      return Complete(reader, packet, YappKind::kUnknown);
    case kCodeOrLength:
      if (IsCodedType(reader.type)) {
        if (reader.type == kAck) return Complete(reader, packet, AckKind(b));
        if (reader.type == kEnq && b == 1) return Complete(reader, packet, YappKind::kSendInit);
        if (reader.type == kEnq &&
            b == 2) {  // the server's RI: a length and the files asked for follow
          reader.stage = kLengthAfterCode;
          return false;
        }
        if (reader.type == kEnq) return Complete(reader, packet, YappKind::kUnknown);
        if (b != 1) return Complete(reader, packet, YappKind::kUnknown);
        return Complete(reader, packet, reader.type == kEtx ? YappKind::kEof : YappKind::kEot);
      }
      // A data length of 0 stands for 256, which one byte cannot hold; for the other types it
      // means an empty body.
      reader.length = b == 0 && reader.type == kStx ? 256 : b;
      reader.stage = reader.length > 0 ? kBody : kType;
      // With no body to come the packet ends here; waiting in kBody would swallow the next
      // packet's type byte.
      if (reader.length == 0) return Complete(reader, packet, KindOf(reader.type, ""));
      return false;
    case kLengthAfterCode:
      reader.length = b;
      reader.stage = kBody;
      if (b == 0) return Complete(reader, packet, YappKind::kText);
      return false;
    case kBody:
      reader.data += static_cast<char>(b);
      if (reader.data.size() < reader.length) return false;
      if (reader.type == kStx && reader.withChecksum) {
        reader.stage = kChecksum;
        return false;
      }
      return Complete(reader, packet, KindOf(reader.type, reader.data));
    default: {
      // Summed before Complete, which moves the data out of the reader.
      const bool good = YappChecksum(reader.data) == b;
      Complete(reader, packet, YappKind::kData);
      packet.checksumGood = good;
      return true;
    }
  }
}

bool ParseYappHeader(std::string_view data, YappHeader& header) {
  header = YappHeader{};
  bool found = false;
  header.name = std::string(NextField(data, found));
  if (!found) return false;
  if (!ReadDecimal(NextField(data, found), header.size)) return false;
  std::string_view stamp = NextField(data, found);
  // The stamp is optional: one that is missing, not ended by a NUL or not eight hex digits leaves
  // hasStamp false, and the header still counts. "12345678" gives 0x12345678, the first four
  // digits in the high half.
  if (found && stamp.size() == 8) {
    uint32_t date = 0;
    uint32_t time = 0;
    if (ReadHex(stamp.substr(0, 4), date) && ReadHex(stamp.substr(4), time)) {
      header.hasStamp = true;
      header.dosStamp = (date << 16) | time;
    }
  }
  return true;
}

bool ParseYappResume(std::string_view data, uint32_t& have, bool& withChecksum) {
  bool found = false;
  if (NextField(data, found) != "R" || !found) return false;
  if (!ReadDecimal(NextField(data, found), have)) return false;
  // A missing third field reads as empty, hence no checksums, and the resume is still accepted.
  withChecksum = NextField(data, found) == "C";
  return true;
}

uint8_t YappChecksum(std::string_view data) {
  uint8_t sum = 0;
  // The sum wraps at 256: bytes 0xF0 and 0x20 give 0x10.
  for (char c : data) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  return sum;
}

std::string YappAck(YappKind kind) {
  switch (kind) {
    case YappKind::kRcvRdy:
      return Coded(kAck, 1);
    case YappKind::kRcvFile:
      return Coded(kAck, 2);
    case YappKind::kAckEof:
      return Coded(kAck, 3);
    case YappKind::kAckEot:
      return Coded(kAck, 4);
    case YappKind::kCanAck:
      return Coded(kAck, 5);
    default:
      // Kinds without a case of their own end here too, so pass only acknowledgements.
      return Coded(kAck, kAck);  // RT
  }
}

std::string YappSendInit() {
  return Coded(kEnq, 1);
}

std::string YappHeaderPacket(const YappHeader& header) {
  std::string body = header.name;
  body += '\0';
  body += std::to_string(header.size);
  body += '\0';
  if (header.hasStamp) {
    // Eight hex digits and the terminating NUL; the zero padding keeps the length at the eight
    // that ParseYappHeader asks for.
    char stamp[9];
    std::snprintf(stamp, sizeof stamp, "%04X%04X", unsigned(header.dosStamp >> 16),
                  unsigned(header.dosStamp & 0xFFFF));
    body += stamp;
    body += '\0';
  }
  return WithLength(kSoh, body);
}

std::string YappDataPacket(std::string_view data, bool withChecksum) {
  std::string packet;
  packet += static_cast<char>(kStx);
  // 256 bytes go out as length 0, as the reader expects. Empty data would also be sent as 0 and be
  // read as 256, so at least one byte is needed.
  packet += static_cast<char>(data.size() >= 256 ? 0 : data.size());
  packet += data.substr(0, 256);
  if (withChecksum) packet += static_cast<char>(YappChecksum(data.substr(0, 256)));
  return packet;
}

std::string YappEof() {
  return Coded(kEtx, 1);
}

std::string YappEot() {
  return Coded(kEot, 1);
}

std::string YappNotReady(std::string_view reason) {
  return WithLength(kNak, reason);
}

std::string YappResume(uint32_t have, bool withChecksum) {
  std::string body = "R";
  body += '\0';
  body += std::to_string(have);
  body += '\0';
  // For 1200 bytes held the body is 'R' NUL, "1200" NUL, 'C' NUL: a length of 9, or 7 without
  // checksums.
  if (withChecksum) {
    body += 'C';
    body += '\0';
  }
  return WithLength(kNak, body);
}

std::string YappCancel(std::string_view reason) {
  return WithLength(kCan, reason);
}

}  // namespace ops
