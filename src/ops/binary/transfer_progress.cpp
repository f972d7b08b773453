// The course of a binary transfer on the screen and in the log.
#include "ops/binary/transfer_progress.h"

#include <string>

#include "ops/log_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "status/status_line.h"
#include "status/transfer_status.h"

namespace ops {

namespace {

// Puts a running transfer on the status line and its closing line on the screen and in the log.
// StartProgress stamps the clock and draws at once, ShowProgress redraws from the caller's record
// as bytes pass, and EndProgress gives the line back. The course lives in that record, so nothing
// is kept here between calls.
constexpr uint64_t kDrawIntervalUs = 250'000;

}  // namespace

TransferProgress StartProgress(const core::Text& name, uint32_t total, uint32_t firstByte) {
  TransferProgress progress;
  progress.name = name;
  progress.total = total;
  progress.firstByte = firstByte;
  progress.startUs = pc::NowUs();
  // Forced, because lastDrawUs is still 0 and a clock below 250 ms would skip the first draw.
  ShowProgress(progress, firstByte, true);
  return progress;
}

void ShowProgress(TransferProgress& progress, uint32_t done, bool force) {
  const uint64_t now = pc::NowUs();
  // A skipped call leaves lastDrawUs alone, so calls 100 ms apart still draw at 300 ms.
  if (!force && now - progress.lastDrawUs < kDrawIntervalUs) return;
  progress.lastDrawUs = now;
  const uint64_t elapsedUs = now - progress.startUs;
  // Bytes held before a resume do not count: from 1000 to 3000 in 2 s is 2000 * 8 / 2 = 8000
  // bit/s.
  const uint64_t moved = done > progress.firstByte ? done - progress.firstByte : 0;
  const uint64_t bitsPerSecond = elapsedUs == 0 ? 0 : moved * 8 * 1'000'000 / elapsedUs;
  status::DrawTransferStatus(progress.name.View(), done, progress.total,
                             static_cast<uint32_t>(bitsPerSecond));
}

void EndProgress() {
  status::RedrawStatusLineInPlace();
}

void ReportTransfer(uint32_t count, const core::Text& name, Direction direction) {
  std::string line = ">> " + std::to_string(count) + " Bytes aus " + std::string(name.View()) +
                     (direction == Direction::kSent ? " gesendet" : " empfangen");
  pc::WriteLn();
  pc::WriteText(line);
  pc::WriteLn();
  LogNote(line);
}

void ReportTransferProblem(const core::Text& line) {
  ShowRefusedOffer(line);
  LogNote(line.View());
}

void ShowRefusedOffer(const core::Text& line) {
  pc::WriteLn();
  pc::WriteText(line.View());
  pc::WriteLn();
}

}  // namespace ops
