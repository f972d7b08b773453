// AX.25 frame encoding and decoding.
#include "tnc/ax25_frame.h"

#include <cstdio>

namespace tnc {
namespace {

constexpr uint8_t kSsidReserved = 0x60;  // the two reserved bits, sent as ones
constexpr uint8_t kHighBit = 0x80;       // C bit in the two addresses, H bit in a digipeater
constexpr uint8_t kLastAddress = 0x01;
constexpr uint8_t kPollFinal = 0x10;
constexpr size_t kCallBytes = 6;
constexpr size_t kMaxAddresses = 2 + kMaxDigipeaters;

struct UType {
  FrameType type;
  uint8_t control;  // without the P/F bit
  bool version22;   // a frame of version 2.2 only
};
constexpr UType kUTypes[] = {
    {FrameType::kSabm, 0x2F, false}, {FrameType::kDisc, 0x43, false},
    {FrameType::kDm, 0x0F, false},   {FrameType::kUa, 0x63, false},
    {FrameType::kFrmr, 0x87, false}, {FrameType::kUi, 0x03, false},
    {FrameType::kSabme, 0x6F, true}, {FrameType::kXid, 0xAF, true},
    {FrameType::kTest, 0xE3, true},
};

struct SType {
  FrameType type;
  uint8_t code;  // bits 2 and 3 with the S-frame mark 01
  bool version22;
};
constexpr SType kSTypes[] = {{FrameType::kRr, 0x01, false},
                             {FrameType::kRnr, 0x05, false},
                             {FrameType::kRej, 0x09, false},
                             {FrameType::kSrej, 0x0D, true}};

// The P/F bit and N(R) in the second control byte of a modulo-128 I or S frame.
constexpr uint8_t kPollFinal128 = 0x01;

void AppendAddress(std::string& out, const Callsign& call, bool highBit, bool last) {
  for (size_t i = 0; i < kCallBytes; ++i) {
    char c = i < call.base.size() ? call.base[i] : ' ';
    out += static_cast<char>(static_cast<uint8_t>(c) << 1);
  }
  uint8_t ssid = kSsidReserved | static_cast<uint8_t>((call.ssid & 0x0F) << 1);
  if (highBit) ssid |= kHighBit;
  if (last) ssid |= kLastAddress;
  out += static_cast<char>(ssid);
}

bool IsCallChar(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// One address of seven bytes: a callsign of letters and digits, blank-padded at the end.
bool ReadAddress(std::string_view bytes, Callsign& call, bool& highBit) {
  std::string base;
  bool ended = false;
  for (size_t i = 0; i < kCallBytes; ++i) {
    uint8_t raw = static_cast<uint8_t>(bytes[i]);
    if (raw & 0x01) return false;  // the address field ends only in an SSID byte
    uint8_t c = raw >> 1;
    if (c == ' ') {
      ended = true;
    } else if (ended || !IsCallChar(c)) {
      return false;
    } else {
      base += static_cast<char>(c);
    }
  }
  if (base.empty()) return false;
  uint8_t ssid = static_cast<uint8_t>(bytes[kCallBytes]);
  call = Callsign{base, (ssid >> 1) & 0x0F};
  highBit = (ssid & kHighBit) != 0;
  return true;
}

}  // namespace

uint8_t ControlByte(const Frame& frame) {
  const uint8_t pf = frame.pollFinal ? kPollFinal : 0;
  const bool extended = frame.extended && IsNumbered(frame.type);
  const uint8_t nr = extended ? 0 : static_cast<uint8_t>((frame.nr & 7) << 5);
  const uint8_t ownPf = extended ? 0 : pf;
  if (frame.type == FrameType::kI) {
    return nr | ownPf | static_cast<uint8_t>((frame.ns & (extended ? 0x7F : 7)) << 1);
  }
  for (const SType& s : kSTypes) {
    if (s.type == frame.type) return nr | ownPf | s.code;
  }
  for (const UType& u : kUTypes) {
    if (u.type == frame.type) return u.control | pf;
  }
  return frame.control;
}

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<uint8_t>(c));
    text += digits;
  }
  return text;
}

std::string FrmrInfo(const Frame& rejected, int vs, int vr, uint8_t reasons) {
  const uint8_t states =
      static_cast<uint8_t>(((vr & 7) << 5) | (rejected.command ? 0 : 0x10) | ((vs & 7) << 1));
  return std::string{static_cast<char>(rejected.control), static_cast<char>(states),
                     static_cast<char>(reasons)};
}

std::vector<Callsign> ReturnPath(const Frame& frame) {
  std::vector<Callsign> path;
  for (auto digi = frame.via.rbegin(); digi != frame.via.rend(); ++digi) path.push_back(digi->call);
  return path;
}

std::string EncodeFrame(const Frame& frame) {
  std::string out;
  const bool noDigis = frame.via.empty();
  AppendAddress(out, frame.to, frame.command, false);
  AppendAddress(out, frame.from, !frame.command, noDigis);
  for (size_t i = 0; i < frame.via.size(); ++i) {
    AppendAddress(out, frame.via[i].call, frame.via[i].repeated, i + 1 == frame.via.size());
  }
  out += static_cast<char>(ControlByte(frame));
  if (frame.extended && IsNumbered(frame.type)) {
    out += static_cast<char>(((frame.nr & 0x7F) << 1) | (frame.pollFinal ? kPollFinal128 : 0));
  }
  if (CarriesInfo(frame.type)) out += static_cast<char>(frame.pid);
  out += frame.info;
  return out;
}

DecodeError DecodeFrame(std::string_view bytes, Frame& frame, ControlField field) {
  size_t addresses = 0;
  while (true) {
    if (bytes.size() < (addresses + 1) * kAddressBytes) return DecodeError::kTooShort;
    ++addresses;
    if (bytes[addresses * kAddressBytes - 1] & kLastAddress) break;
    if (addresses == kMaxAddresses) return DecodeError::kBadAddress;
  }
  if (addresses < 2) return DecodeError::kBadAddress;
  frame = Frame{};
  bool toBit = false;
  bool fromBit = false;
  if (!ReadAddress(bytes, frame.to, toBit) ||
      !ReadAddress(bytes.substr(kAddressBytes), frame.from, fromBit)) {
    return DecodeError::kBadAddress;
  }
  for (size_t i = 2; i < addresses; ++i) {
    Digipeater digi;
    if (!ReadAddress(bytes.substr(i * kAddressBytes), digi.call, digi.repeated)) {
      return DecodeError::kBadAddress;
    }
    frame.via.push_back(digi);
  }
  // Version 2.0 marks a command by C bits 1/0 and a response by 0/1; equal bits come from
  // older stations and count as commands.
  frame.command = toBit || !fromBit;
  bytes.remove_prefix(addresses * kAddressBytes);
  if (bytes.empty()) return DecodeError::kTooShort;
  const uint8_t control = static_cast<uint8_t>(bytes[0]);
  bytes.remove_prefix(1);
  frame.control = control;
  frame.pollFinal = (control & kPollFinal) != 0;
  frame.type = FrameType::kUnknown;
  const bool version22 = field != ControlField::kVersion20;
  const bool extended = field == ControlField::kModulo128 && (control & 0x03) != 0x03;
  if (extended) {  // I or S frame of modulo 128: N(R) and P/F in a second byte
    if (bytes.empty()) return DecodeError::kTooShort;
    const uint8_t second = static_cast<uint8_t>(bytes[0]);
    bytes.remove_prefix(1);
    frame.extended = true;
    frame.pollFinal = (second & kPollFinal128) != 0;
    frame.nr = second >> 1;
    if ((control & 0x01) == 0) {
      frame.type = FrameType::kI;
      frame.ns = control >> 1;
    } else {
      for (const SType& s : kSTypes) {
        if (control == s.code) frame.type = s.type;
      }
    }
  } else if ((control & 0x01) == 0) {
    frame.type = FrameType::kI;
    frame.ns = (control >> 1) & 7;
    frame.nr = (control >> 5) & 7;
  } else if ((control & 0x03) == 0x01) {
    for (const SType& s : kSTypes) {
      if ((control & 0x0F) == s.code && (version22 || !s.version22)) frame.type = s.type;
    }
    frame.nr = (control >> 5) & 7;
  } else {
    for (const UType& u : kUTypes) {
      if ((control & ~kPollFinal) == u.control && (version22 || !u.version22)) {
        frame.type = u.type;
      }
    }
  }
  if (CarriesInfo(frame.type)) {
    if (bytes.empty()) return DecodeError::kTooShort;
    frame.pid = static_cast<uint8_t>(bytes[0]);
    bytes.remove_prefix(1);
  }
  frame.info = std::string(bytes);
  return DecodeError::kNone;
}

}  // namespace tnc
