// Bytes written as hexadecimal pairs ("C0 00 9C"), for tables of frames.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tnctest {

inline std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return bytes;
}

inline std::string ToHex(std::string_view bytes) {
  std::string hex;
  for (char c : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, hex.empty() ? "%02X" : " %02X", static_cast<uint8_t>(c));
    hex += pair;
  }
  return hex;
}

}  // namespace tnctest
