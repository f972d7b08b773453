// The way in: the TNC's command character leaves converse mode and the prompt "cmd:"
// follows (in command mode the character does nothing, so a CR asks for the prompt), then
// "TRANS". The way out, as a TNC-2 knows it: a guard time of silence, the command
// character three times within it, and silence again until the prompt comes; a BREAK where
// it does not; then "CONV".
#include "ops/binary/transparent_mode.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "ascii/control_chars.h"
#include "core/settings.h"
#include "link/serial.h"
#include "ops/binary/transfer_io.h"
#include "output/output.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace ops {

namespace {

constexpr uint8_t kCommandChar = 3;  // the TNC's COMMAND character, Ctrl-C by default
constexpr uint32_t kGuardMs = 1200;  // CMDTIME is 1 s by default
constexpr uint32_t kEscapeSpacingMs = 100;
constexpr uint32_t kPromptMs = 3000;
constexpr uint32_t kEchoMs = 1000;
constexpr uint32_t kSendLimitMs = 5000;
constexpr std::string_view kPrompt = "cmd:";
constexpr uint16_t kDefaultPaclen = 128;
constexpr uint16_t kLongestPaclen = 256;

// While leaving, what comes before an awaited text is the other station's.
bool keepArrived = false;
std::string arrived;

// Waits for text from the TNC (what comes before it is dropped, or kept while leaving);
// false at the time limit.
bool AwaitText(std::string_view text, uint32_t ms) {
  std::string seen;
  const uint64_t deadlineUs = pc::NowUs() + uint64_t{ms} * 1000;
  while (pc::NowUs() < deadlineUs) {
    uint8_t b = 0;
    const uint64_t now = pc::NowUs();
    const uint32_t leftMs = static_cast<uint32_t>((deadlineUs - now + 999) / 1000);
    if (NextTransferByte(b, leftMs) != TransferWait::kByte) return false;
    seen += static_cast<char>(b);
    if (seen.size() >= text.size() &&
        seen.compare(seen.size() - text.size(), text.size(), text) == 0) {
      if (keepArrived) arrived += seen.substr(0, seen.size() - text.size());
      return true;
    }
  }
  if (keepArrived) arrived += seen;
  return false;
}

// The TNC's echo of the command is awaited but not required: with ECHO OFF none comes.
bool SendCommand(std::string_view command) {
  std::string line(command);
  line += static_cast<char>(ascii::kCr);
  if (SendTransferBytes(line, kSendLimitMs) != TransferSend::kSent) return false;
  AwaitText(line + "\n", kEchoMs);  // the CR echoed as CR LF
  return true;
}

bool ReachCommandMode() {
  const std::string commandChar(1, static_cast<char>(kCommandChar));
  if (SendTransferBytes(commandChar, kSendLimitMs) != TransferSend::kSent) return false;
  if (AwaitText(kPrompt, kPromptMs)) return true;
  return SendTransferBytes("\r", kSendLimitMs) == TransferSend::kSent &&
         AwaitText(kPrompt, kPromptMs);
}

bool EscapeToCommandMode() {
  const std::string commandChar(1, static_cast<char>(kCommandChar));
  TransferPause(kGuardMs);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) TransferPause(kEscapeSpacingMs);
    SendTransferBytes(commandChar, kSendLimitMs);
  }
  return AwaitText(kPrompt, kGuardMs + kPromptMs);
}

// "PACLEN" answers "PACLEN   128" (0 stands for 256), then the prompt.
uint16_t AskPaclen() {
  std::string answer;
  if (SendTransferBytes("PACLEN\r", kSendLimitMs) != TransferSend::kSent) return kDefaultPaclen;
  const uint64_t deadlineUs = pc::NowUs() + uint64_t{kPromptMs} * 1000;
  uint8_t b = 0;
  while (answer.find(kPrompt) == std::string::npos && pc::NowUs() < deadlineUs &&
         NextTransferByte(b, kPromptMs) == TransferWait::kByte) {
    answer += static_cast<char>(b);
  }
  const size_t word = answer.find("PACLEN");
  const size_t digits = word == std::string::npos ? word : answer.find_first_of("0123456789", word);
  if (digits == std::string::npos) return kDefaultPaclen;
  const int value = std::atoi(answer.c_str() + digits);
  if (value == 0) return kLongestPaclen;
  return value > 0 && value <= kLongestPaclen ? static_cast<uint16_t>(value) : kDefaultPaclen;
}

}  // namespace

// Parity is odd for O or U, even for E or G, and none for any other letter (K, keine).
bool LineCarriesBinary() {
  const core::SettingsRecord& s = core::Settings;
  const char parity = pc::AsciiUpper(s.Parity);
  const bool noParity = parity != 'O' && parity != 'U' && parity != 'E' && parity != 'G';
  return s.DataBits == 8 && noParity && pc::AsciiUpper(s.Handshake) == 'H';
}

void ExplainLineForBinary() {
  pc::WriteText(">> Bin\x84rdatei: in ALT-P 8 Datenbits, Parit\x84t K und Handshake H einstellen");
  pc::WriteLn();
}

bool EnterTransparentMode(HeldOutput held, uint16_t* paclen) {
  if (held == HeldOutput::kByKeyCommand) output::SendChar(ascii::kXon);
  const bool commandMode = ReachCommandMode();
  if (commandMode && paclen != nullptr) *paclen = AskPaclen();
  if (commandMode && SendCommand("TRANS")) return true;
  pc::WriteText(
      ">> TNC antwortet nicht: keine Bin\x84rdatei\x81"
      "bertragung");
  pc::WriteLn();
  return false;
}

void LeaveTransparentMode() {
  keepArrived = true;
  if (!EscapeToCommandMode()) {
    serial::SendBreak(serial::kBreakMs);
    AwaitText(kPrompt, kPromptMs);
  }
  SendCommand("CONV");
  keepArrived = false;
}

std::string TakeArrivedWhileLeaving() {
  return std::exchange(arrived, std::string());
}

}  // namespace ops
