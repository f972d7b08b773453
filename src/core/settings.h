// The program's global state: the Settings record, kept between runs in KORVIAN.DEF, and
// the run state that lives only while the program runs. One instance each, read and
// written directly by the modules that use them.
#pragma once

#include <cstdint>

#include "core/color_pair.h"
#include "core/text.h"

namespace core {

struct SettingsRecord {
  uint8_t ComPort = 1;
  uint16_t Baud = 9600;
  uint8_t DataBits = 7;
  char Parity = 'e';
  uint8_t StopBits = 1;
  char Handshake = 'S';
  uint16_t PortBase[5] = {0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};  // indexed 1..4
  uint16_t PortIrq[5] = {0, 4, 3, 5, 2};                   // indexed 1..4
  CallText MyCall = " ";
  int16_t DelayCount = 80;
  Text LogDir;
  Text LogName = "KORVIAN.LOG";
  Text EditorPath;
  ColorPair RxColors = {15, 1};
  ColorPair MsgColors = {14, 4};
  ColorPair StatusColors = {1, 15};
  ColorPair TxColors = {1, 15};
  Text BbsEnd;
};

extern SettingsRecord Settings;

// Run state.
extern Text DayCommand;
extern Text EditFileName;
extern Text InfoFileName;
extern Text HelpFileName;
extern Text MacroFileName;
extern bool LogOn;
extern bool LogNameGiven;
extern bool LocalEcho;
extern bool BellOn;
extern bool QuitRequested;
extern bool RemoteOn;

// Puts the defaults into Settings and part of the run state; LocalEcho, BellOn and
// RemoteOn are left alone (the start sequence sets them).
void SetDefaults();

}  // namespace core
