// The host key decoder: the same bytes with the same timing (the same pauses, after which
// the host flushes the decoder) give the same keys, whether each burst between two pauses
// comes in one read or split into many. Every extended key has its scan code, nothing is
// left pending after the last pause, and plain ASCII without ESC passes key for key.
//
// Input: one byte for the terminal's function key form, one seed for the pauses and the
// splits, then the bytes the terminal sends.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/keyboard.h"

namespace {

std::vector<uint8_t> Decode(pc::KeyDecoder::FunctionKeyForm form, const uint8_t* bytes,
                            size_t count, uint8_t seed, bool split) {
  pc::KeyDecoder decoder;
  decoder.SetFunctionKeyForm(form);
  std::vector<uint8_t> codes;
  fuzz::Dice pauses{seed};
  fuzz::Dice splits{seed ^ 0x5Au};
  size_t at = 0;
  while (at < count) {
    const size_t burst = std::min<size_t>(count - at, 1 + pauses.Next() % 24);
    for (size_t fed = 0; fed < burst;) {
      const size_t piece = split ? std::min<size_t>(burst - fed, 1 + splits.Next() % 3) : burst;
      decoder.Feed(bytes + at + fed, piece, codes);
      fed += piece;
    }
    at += burst;
    decoder.Flush(codes);
    fuzz::Check(!decoder.Pending(), "a pause leaves nothing pending");
  }
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto form = static_cast<pc::KeyDecoder::FunctionKeyForm>(data[0] % 3);
  const uint8_t seed = data[1];
  const std::vector<uint8_t> whole = Decode(form, data + 2, size - 2, seed, false);
  const std::vector<uint8_t> split = Decode(form, data + 2, size - 2, seed, true);
  fuzz::Check(whole == split, "split reads give the keys of whole reads");
  // Without ESC and high bytes every byte is a key of its own: itself, DEL as Backspace,
  // LF as Enter (none for the LF of a CR LF), and no key for 00h.
  const std::string_view typed(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (typed.find('\x1b') == std::string_view::npos &&
      std::all_of(typed.begin(), typed.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::vector<uint8_t> keys;
    for (size_t i = 0; i < typed.size(); ++i) {
      const char c = typed[i];
      if (c == '\n' && i > 0 && typed[i - 1] == '\r') continue;
      if (c != 0) keys.push_back(c == 0x7F ? 8 : c == '\n' ? 13 : static_cast<uint8_t>(c));
    }
    fuzz::Check(whole == keys, "plain bytes are keys of their own");
  }
  for (size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] != 0) continue;
    fuzz::Check(i + 1 < whole.size() && whole[i + 1] != 0, "an extended key has a scan code");
    ++i;
  }
  return 0;
}
