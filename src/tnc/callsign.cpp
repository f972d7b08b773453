// Callsign and path parsing.
#include "tnc/callsign.h"

#include <cctype>

#include "tnc/command_words.h"

namespace tnc {
namespace {

constexpr size_t kMaxBaseLength = 6;
constexpr int kMaxSsid = 15;

// Splits at blanks and commas.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == ',') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

}  // namespace

std::string Callsign::Text() const {
  return ssid == 0 ? base : base + "-" + std::to_string(ssid);
}

std::optional<Callsign> ParseCallsign(std::string_view text) {
  std::string upper = Upper(text);
  size_t hyphen = upper.find('-');
  std::string base = upper.substr(0, hyphen);
  if (base.empty() || base.size() > kMaxBaseLength) return std::nullopt;
  for (char c : base) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  }
  Callsign call{base, 0};
  if (hyphen != std::string::npos) {
    std::string digits = upper.substr(hyphen + 1);
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    call.ssid = std::stoi(digits);
    if (call.ssid > kMaxSsid) return std::nullopt;
  }
  return call;
}

std::string Path::Text() const {
  std::string text = to.Text();
  for (size_t i = 0; i < via.size(); ++i) text += (i == 0 ? " VIA " : ",") + via[i].Text();
  return text;
}

PathError ParsePath(std::string_view text, Path& path) {
  std::vector<std::string> tokens = Tokens(text);
  if (tokens.empty()) return PathError::kNotEnough;
  std::optional<Callsign> to = ParseCallsign(tokens[0]);
  if (!to) return PathError::kCall;
  Path parsed{*to, {}};
  if (tokens.size() > 1) {
    std::string word = Upper(tokens[1]);
    if (word != "VIA" && word != "V") return PathError::kVia;
    if (tokens.size() == 2) return PathError::kNotEnough;
    if (tokens.size() - 2 > kMaxDigipeaters) return PathError::kTooMany;
    for (size_t i = 2; i < tokens.size(); ++i) {
      std::optional<Callsign> digi = ParseCallsign(tokens[i]);
      if (!digi) return PathError::kCall;
      parsed.via.push_back(*digi);
    }
  }
  path = parsed;
  return PathError::kNone;
}

}  // namespace tnc
