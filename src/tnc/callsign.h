// Amateur radio callsigns and digipeater paths as a TNC-2 reads them from a command line:
// letters and digits, at most six, an SSID 0..15 after a hyphen (0 is not shown), and
// "call VIA digi,digi" with up to eight digipeaters separated by commas or blanks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tnc {

struct Callsign {
  std::string base;  // upper case
  int ssid = 0;

  std::string Text() const;
  bool operator==(const Callsign&) const = default;
};

// Case-insensitive; nullopt when the text is no callsign.
std::optional<Callsign> ParseCallsign(std::string_view text);

struct Path {
  Callsign to;
  std::vector<Callsign> via;  // in path order

  // "N0BOX" or "N0BOX VIA N0DIG,N0RLY".
  std::string Text() const;
};

constexpr size_t kMaxDigipeaters = 8;

enum class PathError { kNone, kCall, kVia, kTooMany, kNotEnough };

// Reads "call [VIA|V digi[,digi...]]"; path is set only when the result is kNone.
PathError ParsePath(std::string_view text, Path& path);

}  // namespace tnc
