// The line options of the command line: their getopt_long entries, the values each takes,
// and the run's settings that they fill.
#include "platform/host/line_options.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace pc {

namespace {

// getopt_long's answers for the options without a short form: above every character.
enum LongOnlyCode : int {
  kDataBitsCode = 0x100,
  kParityCode,
  kStopBitsCode,
  kFlowCode,
  kCallCode
};
constexpr int kBaudCode = 'b';
// The settings file keeps the speed in 16 bits; the port dialog takes any of them.
constexpr uint32_t kHighestBaud = 65535;

template <typename Value>
struct Word {
  const char* text;
  Value value;
};
constexpr Word<uint8_t> kDataBitsWords[] = {{"7", 7}, {"8", 8}};
constexpr Word<LineParity> kParityWords[] = {
    {"n", LineParity::kNone}, {"e", LineParity::kEven}, {"o", LineParity::kOdd}};
constexpr Word<uint8_t> kStopBitsWords[] = {{"1", 1}, {"2", 2}};
constexpr Word<LineFlow> kFlowWords[] = {
    {"none", LineFlow::kNone}, {"soft", LineFlow::kSoft}, {"hard", LineFlow::kHard}};

// "n, e oder o"
template <typename Value, size_t N>
std::string Choices(const Word<Value> (&words)[N]) {
  std::string text;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) text += i + 1 == N ? " oder " : ", ";
    text += words[i].text;
  }
  return text;
}

template <typename Value, size_t N>
bool ReadWord(const Word<Value> (&words)[N], const char* text, std::optional<Value>& field) {
  for (const Word<Value>& word : words) {
    if (std::strcmp(word.text, text) == 0) {
      field = word.value;
      return true;
    }
  }
  return false;
}

// Decimal digits alone, no sign, at most highest.
bool ReadDecimal(const char* text, uint32_t highest, uint32_t& value) {
  if (*text == '\0') return false;
  uint32_t number = 0;
  for (const char* digit = text; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return false;
    number = number * 10 + static_cast<uint32_t>(*digit - '0');
    if (number > highest) return false;
  }
  value = number;
  return true;
}

// A callsign as a TNC takes it for MYCALL: letters, digits and '/', then at most one SSID
// ("-" and 0 to 15), at most nine characters in all.
constexpr size_t kLongestCall = 9;
constexpr uint32_t kHighestSsid = 15;

bool IsCallCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/';
}

bool IsCallsign(const char* text) {
  const std::string call = text;
  if (call.empty() || call.size() > kLongestCall) return false;
  const size_t dash = call.find('-');
  const std::string station = call.substr(0, dash);
  if (station.empty() || station.find_first_not_of("/") == std::string::npos) return false;
  for (char c : station) {
    if (!IsCallCharacter(c)) return false;
  }
  uint32_t ssid = 0;
  return dash == std::string::npos || ReadDecimal(call.c_str() + dash + 1, kHighestSsid, ssid);
}

// What the option takes, as its fault names it, and whether the value is one of it.
bool Read(int code, const char* value, RunLineSettings& settings, std::string& takes) {
  switch (code) {
    case kBaudCode: {
      uint32_t baud = 0;
      takes = "eine Geschwindigkeit von 0 bis " + std::to_string(kHighestBaud) + " (bit/s)";
      if (!ReadDecimal(value, kHighestBaud, baud)) return false;
      settings.baud = static_cast<uint16_t>(baud);
      return true;
    }
    case kDataBitsCode:
      takes = Choices(kDataBitsWords);
      return ReadWord(kDataBitsWords, value, settings.dataBits);
    case kParityCode:
      takes = Choices(kParityWords);
      return ReadWord(kParityWords, value, settings.parity);
    case kStopBitsCode:
      takes = Choices(kStopBitsWords);
      return ReadWord(kStopBitsWords, value, settings.stopBits);
    case kFlowCode:
      takes = Choices(kFlowWords);
      return ReadWord(kFlowWords, value, settings.flow);
    case kCallCode:
      takes = "ein Rufzeichen aus Buchstaben, Ziffern und /, mit h\u00f6chstens einem SSID "
              "-0 bis -15, h\u00f6chstens " + std::to_string(kLongestCall) + " Zeichen";
      if (!IsCallsign(value)) return false;
      settings.call = value;
      return true;
    default:
      return false;
  }
}

RunLineSettings& RunSettings() {
  static RunLineSettings settings;
  return settings;
}

}  // namespace

const std::vector<option>& LineOptionEntries() {
  static const std::vector<option> entries = {
      {"baud", required_argument, nullptr, kBaudCode},
      {"databits", required_argument, nullptr, kDataBitsCode},
      {"parity", required_argument, nullptr, kParityCode},
      {"stopbits", required_argument, nullptr, kStopBitsCode},
      {"flow", required_argument, nullptr, kFlowCode},
      {"call", required_argument, nullptr, kCallCode},
  };
  return entries;
}

bool IsLineOption(int code) {
  for (const option& entry : LineOptionEntries()) {
    if (entry.val == code) return true;
  }
  return false;
}

bool ReadLineOption(int code, const std::string& written, const char* value,
                    RunLineSettings& settings, std::string& error) {
  std::string takes;
  if (Read(code, value, settings, takes)) return true;
  error = "zur Option " + written + " geh\u00f6rt " + takes + ", nicht \"" + value + "\"";
  return false;
}

const RunLineSettings& LineSettingsForRun() {
  return RunSettings();
}

void SetLineSettingsForRun(const RunLineSettings& settings) {
  RunSettings() = settings;
}

}  // namespace pc
