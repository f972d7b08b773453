// AX.25 version 2.0 frames as they travel inside KISS (no flags, no FCS): the address field
// with SSIDs, the command/response bits and the has-been-repeated bits of up to eight
// digipeaters; the modulo-8 control field of I, S (RR, RNR, REJ) and U frames (SABM, UA,
// DM, DISC, FRMR, UI); the PID of I and UI frames; the information.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/callsign.h"

namespace tnc {

constexpr uint8_t kPidNoLayer3 = 0xF0;
constexpr size_t kMaxInfoBytes = 256;
constexpr size_t kAddressBytes = 7;
// Two addresses, eight digipeaters, control, PID and the largest information field.
constexpr size_t kMaxFrameBytes = (2 + kMaxDigipeaters) * kAddressBytes + 2 + kMaxInfoBytes;

enum class FrameType { kI, kRr, kRnr, kRej, kSabm, kDisc, kDm, kUa, kFrmr, kUi, kUnknown };

struct Digipeater {
  Callsign call;
  bool repeated = false;  // the has-been-repeated bit
  bool operator==(const Digipeater&) const = default;
};

struct Frame {
  Callsign to;
  Callsign from;
  std::vector<Digipeater> via;  // in path order
  bool command = true;          // command or response, by the C bits of both addresses
  FrameType type = FrameType::kUi;
  bool pollFinal = false;
  int ns = 0;           // I-frames
  int nr = 0;           // I and S frames
  uint8_t control = 0;  // the control byte as received (kUnknown and FRMR reports)
  uint8_t pid = kPidNoLayer3;
  std::string info;
  bool operator==(const Frame&) const = default;
};

// The frame's bytes; the control byte follows from type, pollFinal, ns and nr.
std::string EncodeFrame(const Frame& frame);

enum class DecodeError { kNone, kTooShort, kBadAddress };

// Reads a frame's bytes. A control byte that names no frame of version 2.0 decodes as
// kUnknown (with control set); whether that makes sense is for the receiver to judge.
DecodeError DecodeFrame(std::string_view bytes, Frame& frame);

// The control byte of a frame of the given kind.
uint8_t ControlByte(const Frame& frame);

// FRMR reasons: the control field is undefined (W), carries information it must not (X),
// the information is too long (Y), N(R) is no frame sent (Z).
constexpr uint8_t kFrmrW = 0x01;
constexpr uint8_t kFrmrX = 0x02;
constexpr uint8_t kFrmrY = 0x04;
constexpr uint8_t kFrmrZ = 0x08;

// The three information bytes of an FRMR: the rejected control byte; V(R), whether the
// rejected frame was a response, V(S); the reasons.
std::string FrmrInfo(const Frame& rejected, int vs, int vr, uint8_t reasons);

// The digipeaters back to the frame's sender: its path reversed.
std::vector<Callsign> ReturnPath(const Frame& frame);

// The bytes as upper-case hexadecimal pairs without blanks ("0DA401").
std::string HexBytes(std::string_view bytes);

// True for the frames that carry a PID and information (I and UI).
inline bool CarriesInfo(FrameType type) {
  return type == FrameType::kI || type == FrameType::kUi;
}

}  // namespace tnc
