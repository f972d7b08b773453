// A file being received: opened new under its safe name in the folder for received files
// (refused with a reason the sender is told when it cannot be), written as its bytes come,
// and closed either good, under its name, or not, as NAME.BAD, never as if good.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"
#include "platform/binary_file.h"

namespace ops {

constexpr std::string_view kBadSuffix = ".BAD";

struct ReceivedFile {
  pc::BinaryFile file;
  core::Text folder;
  core::Text name;  // the safe name
  core::Text path;  // where the bytes go now
  uint32_t written = 0;
};

// Opens a new file for the offer of size bytes; false with refusal set when it cannot be
// (no room on the disk, no folder, nothing writable).
bool OpenReceivedFile(ReceivedFile& received, std::string_view offered, uint32_t size,
                      std::string& refusal);
// Opens the NAME.BAD an earlier transfer of this name left, to go on at its end, when it is
// shorter than size; false when there is none.
bool OpenPartialFile(ReceivedFile& received, std::string_view offered, uint32_t size);
bool WriteReceived(ReceivedFile& received, const uint8_t* bytes, size_t count);
// Closes the file: a good one under the safe name (a number added where that is taken), any
// other as NAME.BAD; returns the name it has now.
core::Text CloseReceivedFile(ReceivedFile& received, bool good);
// Closes and removes a file that got no byte (a transfer that never began).
void DropReceivedFile(ReceivedFile& received);

}  // namespace ops
