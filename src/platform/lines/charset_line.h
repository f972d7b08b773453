// A line in the character set of today's stations, around whatever line a card is wired to
// (a tty, a network serial server, the built-in TNC's terminal side): what the far end
// sends in UTF-8 or Latin-1 reaches the card as CP437 (see LineTextDecoder), and the card's
// CP437 goes out in the line's set, each character's bytes together (a hold of the line,
// CanTakeBytes, falls between characters, never inside one). Control codes
// 00h-1Fh and 7Fh pass unchanged both ways, so XON/XOFF, CR, BEL and the TNC's commands
// mean what they meant. Everything else a line does is passed through as it is.
//
// A started UTF-8 character waits for its rest as long as nothing else arrives: on packet
// radio the rest may come in the next frame, seconds later. A byte that cannot continue it
// decides at once; a lead byte with nothing after it is read as Latin-1 after kLeadWaitUs,
// and at once when the far end is lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/charset.h"
#include "platform/line.h"
#include "platform/lines/line_text_decoder.h"

namespace pc {

class CharsetLine : public Line {
 public:
  // How long a started character waits for its rest: a frame of the next burst on a slow
  // channel, short enough that a Latin-1 letter at the end of a line still shows soon.
  static constexpr uint64_t kLeadWaitUs = 2'000'000;

  // charset is UTF-8 or Latin-1.
  CharsetLine(std::unique_ptr<Line> line, Charset charset);

  void Apply(const LineParams& params) override;
  void SetModemControl(bool dtr, bool rts) override;
  void SetBreak(bool on) override;
  ModemStatus GetModemStatus() override;
  bool CanTakeBytes() const override;
  void Send(uint8_t code) override;
  bool Receive(uint8_t& code) override;
  uint64_t ArrivedUs(uint64_t nowUs) const override;
  void Service(uint64_t nowUs) override;
  int PollDescriptor() const override;
  void DescriptorReadable() override;
  uint64_t NextEventUs() const override;
  std::string Failure() const override;
  std::string LostNotice() const override;

 private:
  // Settles what the line has while nothing settled is waiting; a lead byte whose wait is
  // over, or whose far end is gone, is read as Latin-1.
  void Pull();
  bool FarEndGone() const;

  std::unique_ptr<Line> line_;
  bool utf8_;
  LineTextDecoder decoder_;
  SettledCodes settled_;
  uint64_t lastServiceUs_ = 0;
  uint64_t leadDueUs_ = UINT64_MAX;  // when a waiting lead byte is read as Latin-1
};

// The line as it is for CP437 (and for no line), otherwise in a CharsetLine.
std::unique_ptr<Line> WithCharset(std::unique_ptr<Line> line, Charset charset);

}  // namespace pc
