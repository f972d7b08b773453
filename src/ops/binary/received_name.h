// The names received files get: the sender's name made safe (no folders, no "..", no DOS
// device names, no control characters or characters a DOS name cannot hold, a bounded
// length), in the folder for received files, under a number when the name is taken
// (NAME.1, NAME.2, ...), so that nothing is ever overwritten.
#pragma once

#include <string_view>

#include "core/text.h"

namespace ops {

// The longest name kept of what a sender offers (the folder's path comes in front).
constexpr size_t kLongestReceivedName = 64;

// The sender's name as it may be used here: only its last part (after '/', '\' or ':'),
// control characters and the characters DOS forbids (* ? " < > |) dropped or replaced by
// '_', no dots or blanks at its start or end, a device name (CON, NUL, COM1, ...) with a
// '_' in front, at most kLongestReceivedName characters (the extension kept); "DATEI" when
// nothing is left.
core::Text SafeReceivedName(std::string_view offered);
// The folder for received files: EMPFANG/ in the station folder, or in the LOG-Pfad when
// one is set.
core::Text ReceivedFolder();
// The first of folder + name, folder + name + ".1", ".2", ... that no file has; empty when
// even the last number is taken.
core::Text FreeReceivedPath(const core::Text& folder, const core::Text& name);

}  // namespace ops
