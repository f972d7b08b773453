// AX.25 frames as they travel inside KISS (no flags, no FCS): the address field with SSIDs,
// the command/response bits and the has-been-repeated bits of up to eight digipeaters; the
// control field of version 2.0 (modulo 8: I, S frames RR, RNR, REJ and U frames SABM, UA,
// DM, DISC, FRMR, UI) or of version 2.2, which adds SREJ, SABME, XID and TEST and, on a link
// set up by SABME, reads I and S frames with two control bytes (modulo 128); the PID of I
// and UI frames; the information.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/callsign.h"

namespace tnc {

constexpr uint8_t kPidNoLayer3 = 0xF0;
// Version 2.2's segmenter: data longer than an I-frame in parts, each with a head byte.
constexpr uint8_t kPidSegment = 0x08;
constexpr uint8_t kFirstSegment = 0x80;
constexpr size_t kMaxInfoBytes = 256;
constexpr size_t kAddressBytes = 7;
// Two addresses, eight digipeaters, two control bytes, PID and the largest information
// field.
constexpr size_t kMaxFrameBytes = (2 + kMaxDigipeaters) * kAddressBytes + 3 + kMaxInfoBytes;

enum class FrameType {
  kI,
  kRr,
  kRnr,
  kRej,
  kSrej,
  kSabm,
  kSabme,
  kDisc,
  kDm,
  kUa,
  kFrmr,
  kXid,
  kTest,
  kUi,
  kUnknown
};

// How a control field reads: the frames of version 2.0 alone, or those of version 2.2 with
// sequence numbers modulo 8 or (two control bytes for I and S frames) modulo 128.
enum class ControlField { kVersion20, kModulo8, kModulo128 };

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
  int ns = 0;             // I-frames
  int nr = 0;             // I and S frames
  bool extended = false;  // modulo 128: two control bytes for I and S frames
  uint8_t control = 0;    // the (first) control byte as received (kUnknown, FRMR reports)
  uint8_t pid = kPidNoLayer3;
  std::string info;
  bool operator==(const Frame&) const = default;
};

// The frame's bytes; the control byte follows from type, pollFinal, ns and nr.
std::string EncodeFrame(const Frame& frame);

enum class DecodeError { kNone, kTooShort, kBadAddress };

// Reads a frame's bytes. A control field that names no frame of the given kind decodes as
// kUnknown (with control set); whether that makes sense is for the receiver to judge.
DecodeError DecodeFrame(std::string_view bytes, Frame& frame,
                        ControlField field = ControlField::kVersion20);

// The control byte of a frame of the given kind (the first of two when extended).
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

// True for the frames that may carry information (XID and TEST without a PID; an SREJ
// may list further frames, as Direwolf's multi-SREJ does).
inline bool MayCarryInfo(FrameType type) {
  return CarriesInfo(type) || type == FrameType::kFrmr || type == FrameType::kXid ||
         type == FrameType::kTest || type == FrameType::kSrej || type == FrameType::kUnknown;
}

// True for I and S frames: those with sequence numbers, two control bytes when extended.
inline bool IsNumbered(FrameType type) {
  return type == FrameType::kI || type == FrameType::kRr || type == FrameType::kRnr ||
         type == FrameType::kRej || type == FrameType::kSrej;
}

}  // namespace tnc
