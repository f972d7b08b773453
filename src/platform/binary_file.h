// DOS services for binary files: bytes as they are (no end-of-file mark, no character set),
// read and written in blocks, with the file's size and DOS date stamp, a create that never
// replaces a file, a rename that never overwrites, folders and the free space of a disk.
// Results are the DOS error codes of dos.h. Names are CP437 and reach the host as HostName
// makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc {

// An open binary file; closed when it goes out of scope.
struct BinaryFile {
  int fd = -1;
  bool IsOpen() const { return fd >= 0; }
  BinaryFile() = default;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  ~BinaryFile();
};

// Opens for reading; size gets the file's length, and dosStamp its modification time as
// DOS packs it (the date in the high 16 bits, the time in the low 16 bits).
int BinaryOpenRead(BinaryFile& file, std::string_view name, uint32_t& size, uint32_t& dosStamp);
// Creates a new file for writing; a name that exists fails with 5 (access denied) and the
// file there stays as it was.
int BinaryCreateNew(BinaryFile& file, std::string_view name);
// Opens a file that exists for writing at its end; size gets its length.
int BinaryOpenAppend(BinaryFile& file, std::string_view name, uint32_t& size);
// Reads up to count bytes; got is 0 at the end of the file.
int BinaryRead(BinaryFile& file, uint8_t* bytes, size_t count, size_t& got);
int BinaryWrite(BinaryFile& file, const uint8_t* bytes, size_t count);
int BinarySeek(BinaryFile& file, uint32_t offset);
int BinaryClose(BinaryFile& file);

bool DosFileExists(std::string_view name);
int DosRemoveFile(std::string_view name);
// The length of a file, or 0 when there is none.
uint32_t DosFileSize(std::string_view name);
// Renames a file; a target that exists fails with 5 and both files stay as they were.
int DosRenameNoReplace(std::string_view from, std::string_view to);
// Creates a folder; one that exists already is no failure.
int DosMakeFolder(std::string_view name);
// The bytes free for the program on the disk that holds the folder (0 when unknown).
uint64_t DosFreeBytes(std::string_view folder);
// Sets a file's modification time from a DOS stamp as BinaryOpenRead gives it.
void DosSetFileStamp(std::string_view name, uint32_t dosStamp);

}  // namespace pc
