// The names received files get: a sender's name can carry folders, "..", device names and
// control characters; none of them may reach the DOS.
#include "ops/binary/received_name.h"

#include <array>
#include <string>

#include "ascii/control_chars.h"
#include "core/settings.h"
#include "platform/ascii_case.h"
#include "platform/binary_file.h"

namespace ops {

namespace {

constexpr const char* kFallbackName = "DATEI";
constexpr const char* kReceivedSubfolder = "EMPFANG/";
constexpr int kMostNumbers = 999;
constexpr std::array<std::string_view, 8> kDeviceNames = {"CON",    "PRN",    "AUX",     "NUL",
                                                          "CLOCK$", "KEYBD$", "SCREEN$", "$IDLE$"};

bool IsFolderMark(char c) {
  return c == '/' || c == '\\' || c == ':';
}

bool IsForbidden(uint8_t c) {
  return c < ascii::kFirstPrintable || c == ascii::kDel || c == '*' || c == '?' || c == '"' ||
         c == '<' || c == '>' || c == '|';
}

// DOS takes CON, CON.TXT and "con " alike as the device, and COM1..COM9, LPT1..LPT9 too.
bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (std::string_view device : kDeviceNames) {
    if (pc::SameIgnoringCase(stem, device)) return true;
  }
  const bool numbered = stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9';
  return numbered && (pc::SameIgnoringCase(stem.substr(0, 3), "COM") ||
                      pc::SameIgnoringCase(stem.substr(0, 3), "LPT"));
}

std::string_view LastPart(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsFolderMark(name[i])) start = i + 1;
  }
  return name.substr(start);
}

std::string Trimmed(std::string s) {
  const auto dotOrBlank = [](char c) { return c == '.' || c == ' '; };
  size_t first = 0;
  while (first < s.size() && dotOrBlank(s[first])) ++first;
  size_t last = s.size();
  while (last > first && dotOrBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// Keeps the extension (after the last dot, when it is short) and shortens the stem.
std::string Shortened(const std::string& s) {
  if (s.size() <= kLongestReceivedName) return s;
  const size_t dot = s.rfind('.');
  const size_t extension = dot == std::string::npos ? 0 : s.size() - dot;
  if (extension == 0 || extension > kLongestReceivedName / 2)
    return s.substr(0, kLongestReceivedName);
  return s.substr(0, kLongestReceivedName - extension) + s.substr(dot);
}

}  // namespace

core::Text SafeReceivedName(std::string_view offered) {
  std::string kept;
  for (char c : LastPart(offered)) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < ascii::kFirstPrintable || b == ascii::kDel) continue;
    kept += IsForbidden(b) ? '_' : c;
  }
  // Shortening may leave a dot or a blank at the new end.
  std::string name = Trimmed(Shortened(Trimmed(kept)));
  if (name.empty()) return kFallbackName;
  if (IsDeviceName(name)) name = Trimmed(Shortened("_" + name));
  return core::Text(name);
}

core::Text ReceivedFolder() {
  return core::Settings.LogDir + kReceivedSubfolder;
}

core::Text FreeReceivedPath(const core::Text& folder, const core::Text& name) {
  core::Text path = folder + name;
  for (int number = 1; pc::DosFileExists(path.View()); ++number) {
    if (number > kMostNumbers) return core::Text();
    path = folder + name + "." + std::to_string(number);
  }
  return path;
}

}  // namespace ops
