// The macro language's keyword table.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace macro {

enum KeywordId : uint16_t {
  kNoMatch = 0,
  kSend = 1,
  kBreak = 2,
  kBell = 3,
  kLog = 4,
  kLogOn = 5,
  kLogOff = 6,
  kPrompt = 7,
  kIf = 8,
  kThen = 9,
  kElse = 10,
  kTransmit = 11,
  kWaitFor = 12,
  kCarriageReturn = 13,
  kDelay = 14,
  kSendBin = 15,
  kSendYapp = 16,
  kNoWord = 98,
  kControlSent = 99,
};

uint16_t LookupKeyword(const core::Text& word);

}  // namespace macro
