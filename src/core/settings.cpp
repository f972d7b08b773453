// The one instance of the Settings record and of the run state, and their defaults.
#include "core/settings.h"

namespace core {

SettingsRecord Settings;

Text DayCommand = " ";
Text EditFileName;
Text InfoFileName = "KORVIAN.INF";
Text HelpFileName = "KORVIAN.HLP";
Text MacroFileName = "KORVIAN.MAC";
bool LogOn = false;
bool LogNameGiven = false;
bool LocalEcho = false;
bool BellOn = true;
bool QuitRequested = false;
bool RemoteOn = false;

void SetDefaults() {
  // The record's member initialisers are its defaults.
  Settings = SettingsRecord{};
  QuitRequested = false;
  LogNameGiven = false;
  LogOn = false;
  DayCommand = " ";
  MacroFileName = "KORVIAN.MAC";
  InfoFileName = "KORVIAN.INF";
  HelpFileName = "KORVIAN.HLP";
  EditFileName = "";
}

}  // namespace core
