// A file being received. Its bytes go to a file of its own from the start, so that a file
// already there is never touched; a new file is created only where no file of the name is
// (an exclusive create), and the rename at the end never overwrites either.
#include "ops/binary/received_file.h"

#include "ops/binary/received_name.h"
#include "platform/dos.h"

namespace ops {

namespace {

// Room kept free on the disk beyond the file itself.
constexpr uint64_t kSpareBytes = 64 * 1024;

core::Text BadName(const core::Text& name) {
  return name + kBadSuffix;
}

bool CreateFree(ReceivedFile& received, const core::Text& name) {
  for (;;) {
    received.path = FreeReceivedPath(received.folder, name);
    if (received.path.Empty()) return false;
    const int result = pc::BinaryCreateNew(received.file, received.path.View());
    if (result == pc::kDosOk) return true;
    if (!pc::DosFileExists(received.path.View())) return false;  // not a race: unwritable
  }
}

}  // namespace

bool OpenReceivedFile(ReceivedFile& received, std::string_view offered, uint32_t size,
                      std::string& refusal) {
  received.folder = ReceivedFolder();
  received.name = SafeReceivedName(offered);
  received.written = 0;
  if (pc::DosMakeFolder(received.folder.View()) != pc::kDosOk) {
    refusal = "Cannot write here";
    return false;
  }
  const uint64_t free = pc::DosFreeBytes(received.folder.View());
  if (uint64_t{size} + kSpareBytes > free) {
    refusal = "Not enough room";
    return false;
  }
  // The bytes arrive under NAME.BAD and the file takes its own name only once it is whole.
  if (!CreateFree(received, BadName(received.name))) {
    refusal = "Cannot write here";
    return false;
  }
  return true;
}

bool OpenPartialFile(ReceivedFile& received, std::string_view offered, uint32_t size) {
  received.folder = ReceivedFolder();
  received.name = SafeReceivedName(offered);
  received.path = received.folder + BadName(received.name);
  uint32_t have = pc::DosFileSize(received.path.View());
  if (have == 0 || have >= size) return false;
  if (pc::BinaryOpenAppend(received.file, received.path.View(), have) != pc::kDosOk) return false;
  received.written = have;
  return true;
}

bool WriteReceived(ReceivedFile& received, const uint8_t* bytes, size_t count) {
  if (pc::BinaryWrite(received.file, bytes, count) != pc::kDosOk) return false;
  received.written += static_cast<uint32_t>(count);
  return true;
}

core::Text CloseReceivedFile(ReceivedFile& received, bool good) {
  const bool closed = pc::BinaryClose(received.file) == pc::kDosOk;
  if (!good || !closed) return received.path;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const core::Text target = FreeReceivedPath(received.folder, received.name);
    if (target.Empty()) break;
    if (pc::DosRenameNoReplace(received.path.View(), target.View()) == pc::kDosOk) return target;
  }
  return received.path;
}

void DropReceivedFile(ReceivedFile& received) {
  pc::BinaryClose(received.file);
  if (received.written == 0) pc::DosRemoveFile(received.path.View());
}

}  // namespace ops
