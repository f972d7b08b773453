// The course of a binary transfer as the user sees it: the progress on the status line (a
// few updates a second at most), the report line at its end and the note in the log.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace ops {

struct TransferProgress {
  core::Text name;
  uint32_t total = 0;
  uint32_t firstByte = 0;  // where the transfer began (a resumed one past 0)
  uint64_t startUs = 0;
  uint64_t lastDrawUs = 0;
};

TransferProgress StartProgress(const core::Text& name, uint32_t total, uint32_t firstByte);
// Draws done of the total when the last update is long enough ago (or force).
void ShowProgress(TransferProgress& progress, uint32_t done, bool force = false);
// The usual status line again.
void EndProgress();

enum class Direction { kSent, kReceived };
// ">> N Bytes aus NAME gesendet" (or "empfangen"), and the same line in the log.
void ReportTransfer(uint32_t count, const core::Text& name, Direction direction);
// A line on the screen and in the log, for a transfer that did not come to its end.
void ReportTransferProblem(const core::Text& line);
// A line on the screen only, for an offer refused before any transfer began (the log holds
// what was received, and a refusal added nothing to it).
void ShowRefusedOffer(const core::Text& line);

}  // namespace ops
