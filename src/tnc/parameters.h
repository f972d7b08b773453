// The TNC's parameters: their factory defaults, how a value is written in an answer
// ("ON", "$7C", "128", "CONVERSE") and how one is read from a command line.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tnc/callsign.h"

namespace tnc {

enum class Param {
  kAutoLf,
  kCmdTime,
  kCommand,
  kConMode,
  kDayUsa,
  kDelete,
  kEcho,
  kEightBitConv,
  kEMaxFrame,
  kFlow,
  kFrack,
  kMall,
  kMaxFrame,
  kMcom,
  kMcon,
  kMonitor,
  kMrpt,
  kNewMode,
  kPacLen,
  kRetry,
  kStreamSwitch,
  kUsers,
  kXflow,
  // The radio side's: channel access for the modem, timers and acceptance of the links.
  kAxVersion,
  kCheck,
  kConOk,
  kFullDup,
  kHBaud,
  kPersist,
  kRespTime,
  kSlotTime,
  kTxDelay,
  // What the radio side hears and repeats.
  kDigipeat,
  kHeaderLn,
  kMstamp,
  kCount
};

// kBitRate: a number that must be one of the standard bit rates of a radio channel.
// kVersion: an AX.25 version, "2.0" or "2.2", kept as 20 or 22.
enum class ValueKind { kOnOff, kNumber, kChar, kConMode, kBitRate, kVersion };

constexpr int kAxVersion20 = 20;
constexpr int kAxVersion22 = 22;

// CONMODE values.
constexpr int kConModeConverse = 0;
constexpr int kConModeTrans = 1;

struct ParamInfo {
  Param param;
  const char* name;  // full name, upper case
  int minLength;     // shortest accepted abbreviation
  ValueKind kind;
  int lowest;
  int highest;
  int factory;
};

const ParamInfo& InfoOf(Param param);

struct Parameters {
  std::array<int, static_cast<size_t>(Param::kCount)> values{};
  Callsign myCall;
  Path unproto;
  // BEACON EVERY|AFTER n (n in 10 s, 0: off) and its text BTEXT.
  bool beaconAfter = false;
  int beaconTens = 0;
  std::string btext;

  Parameters() { SetFactoryDefaults(); }
  void SetFactoryDefaults();
  int Get(Param p) const { return values[static_cast<size_t>(p)]; }
  bool On(Param p) const { return Get(p) != 0; }
  void Set(Param p, int value) { values[static_cast<size_t>(p)] = value; }
  // A station without its own call (NOCALL, or none) sends nothing on its own behalf: on a
  // shared channel every unconfigured TNC would answer for the same call.
  bool CallSet() const { return !myCall.base.empty() && myCall.base != "NOCALL"; }
};

std::string FormatValue(const ParamInfo& info, int value);

enum class ValueError { kNone, kBad, kRange, kTooMany, kNotEnough, kTooLong };

// Reads the argument text of a parameter command (one word).
ValueError ParseValue(const ParamInfo& info, std::string_view args, int& value);

// BEACON's value: "EVERY n" or "AFTER n", n in 10 s (0: no beacon); the keywords may be
// abbreviated. after and tens are set only when the text is read.
std::string FormatBeacon(bool after, int tens);
ValueError ParseBeacon(std::string_view args, bool& after, int& tens);

// BTEXT's value: at most 120 characters; a first character % or & clears it.
ValueError ParseBtext(std::string_view args, std::string& text);

}  // namespace tnc
