// The TNC's serial port towards the terminal. Output goes out in order, one character at
// a time at the line's speed when paced (a host pty; inside the virtual PC the card paces
// itself), held while the terminal has sent STOP or holds RTS off. The TNC's own XON/XOFF
// go ahead of everything else and even while the terminal has stopped it, so that both
// ends may stop each other at once without a deadlock. On the input side the port tells
// the terminal to stop (XOFF, or CTS off) when the TNC's buffer fills, and to go on when it
// has drained.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "ascii/control_chars.h"

namespace tnc {

class TerminalPort {
 public:
  // Paced output: one character per charTimeUs; 0 means not paced.
  void SetCharTimeUs(uint64_t charTimeUs) { charTimeUs_ = charTimeUs; }
  // Characters carry only this many low bits (7 on a 7-bit line), both ways.
  void SetDataBits(int dataBits);
  uint8_t DataMask() const { return dataMask_; }
  void SetRts(bool on) { rts_ = on; }

  // The terminal's STOP and START characters.
  void Stop() { stoppedByTerminal_ = true; }
  void Start() { stoppedByTerminal_ = false; }

  void Write(std::string_view bytes);
  // Output written but not yet taken by the terminal.
  size_t QueuedBytes() const { return queue_.size(); }

  // The next character, if one may go at nowUs.
  bool Take(uint64_t nowUs, uint8_t& byte);
  // When Take would next give a character: a time up to nowUs means at once; UINT64_MAX
  // while nothing can go.
  uint64_t NextOutputUs() const;

  // The TNC's buffer holds bufferedBytes of capacityBytes: past three quarters the terminal
  // is stopped, by XOFF (software) or CTS off, and below one quarter it may go on again.
  void ReportFill(size_t bufferedBytes, size_t capacityBytes, bool software);
  bool Cts() const { return cts_; }

 private:
  enum class Stopping { kNo, kByXoff, kByCts };

  std::deque<uint8_t> queue_;
  std::optional<uint8_t> flowChar_;
  uint64_t charTimeUs_ = 0;
  uint64_t nextFreeUs_ = 0;
  uint8_t dataMask_ = 0xFF;
  bool rts_ = true;
  bool stoppedByTerminal_ = false;
  bool cts_ = true;
  Stopping stopping_ = Stopping::kNo;
};

}  // namespace tnc
