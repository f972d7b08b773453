// libFuzzer target for what a transfer reads of the TNC's text: bytes sent to the TNC and
// bytes received from it, in chunks whose first byte says which way they go, through the
// watch for the link's end and the file's echo queue. Besides a crash or undefined
// behaviour, a finding is an end reported on a byte that completes none of the TNC's texts
// (only ':' of the prompt, 'D' of DISCONNECTED and EXCEEDED, and a line end after busy
// can), and an echo taken that is neither a character sent nor the LF after a CR.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/link_end.h"
#include "ops/transfer_echo.h"

namespace {

constexpr size_t kChunk = 32;

uint8_t Upper(uint8_t b) {
  return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  core::ResetLinkEndWatch();
  core::StartLinkEndWatch();
  ops::ForgetFileEcho();
  ops::StartEchoWatch();
  bool sentSeen[256] = {};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < input.size(); at += kChunk) {
    const std::string_view chunk = input.substr(at, kChunk);
    const bool sending = (static_cast<uint8_t>(chunk[0]) & 1) != 0;
    for (size_t i = 1; i < chunk.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(chunk[i]);
      if (sending) {
        core::NoteSentToTnc(b);
        ops::NoteFileCharSent(b);
        sentSeen[b] = true;
        continue;
      }
      if (core::NoteReceivedFromTnc(b) && Upper(b) != ':' && Upper(b) != 'D' && b != '\r' &&
          b != '\n') {
        std::abort();
      }
      if (ops::TakeFileEcho(b) && !sentSeen[b] && b != '\n') std::abort();
    }
  }
  ops::EndEchoWatch();
  return 0;
}
