// The settings that the command line gives for one run (korvian -b 19200 --parity n
// --call DL1ABC): the virtual PC reads them with the command line and keeps them here; the
// program takes each one given over its own setting after reading its settings file, as
// if it had been typed into its port dialog, and keeps it in the settings file at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

enum class LineParity : uint8_t { kNone, kEven, kOdd };
enum class LineFlow : uint8_t { kNone, kSoft, kHard };

// Each setting, when the command line gave it.
struct RunLineSettings {
  std::optional<uint16_t> baud;
  std::optional<uint8_t> dataBits;
  std::optional<LineParity> parity;
  std::optional<uint8_t> stopBits;
  std::optional<LineFlow> flow;
  std::optional<std::string> call;  // the station's own callsign, checked as --call takes it

  bool operator==(const RunLineSettings&) const = default;
};

const RunLineSettings& LineSettingsForRun();
void SetLineSettingsForRun(const RunLineSettings& settings);

}  // namespace pc
