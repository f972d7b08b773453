// Binary files of the virtual DOS on host files: plain reads and writes of the bytes, the
// DOS date stamp from and to the host's modification time, an exclusive create and a
// rename that keeps an existing target, folders and the free space.
#include "platform/binary_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos.h"
#include "platform/dos/open_error.h"
#include "platform/file_text.h"

namespace pc {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask
constexpr mode_t kNewFolderMode = 0777;

// False for an empty name or one with a NUL inside, since c_str() would cut the path at the NUL
// and name a different file; the callers turn false into their own failure result.
bool HostPath(std::string_view name, std::string& path) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  path = HostName(name);
  return true;
}


// DOS packs a local time as date (year-1980, month, day) and time (hours, minutes,
// seconds / 2) in 16 bits each.
uint32_t DosStampOf(time_t when) {
  // Example: 2024-03-15 13:45:30 gives date 44<<9 | 3<<5 | 15 = 0x586F and time 13<<11 | 45<<5 |
  // 15 = 0x6DAF, so the stamp is 0x586F6DAF. An odd second is rounded down to the even one.
  struct tm local {};
  localtime_r(&when, &local);
  const int year = local.tm_year + 1900 < 1980 ? 0 : local.tm_year + 1900 - 1980;
  const uint32_t date =
      (uint32_t(year & 0x7F) << 9) | (uint32_t(local.tm_mon + 1) << 5) | uint32_t(local.tm_mday);
  const uint32_t time =
      (uint32_t(local.tm_hour) << 11) | (uint32_t(local.tm_min) << 5) | uint32_t(local.tm_sec / 2);
  return (date << 16) | time;
}

// Opens an existing regular file of at most 2 GB with the flags into file; its size and
// modification time in info.
int OpenExisting(BinaryFile& file, std::string_view name, int flags, struct stat& info) {
  std::string path;
  if (file.IsOpen()) BinaryClose(file);
  if (!HostPath(name, path)) return kDosFileNotFound;
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return OpenErrorCode(errno, path);
  // A folder can be opened for reading, so the type is checked on the descriptor. The size limit
  // also lets the callers cast st_size to 32 bits without loss.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX) {
    close(fd);
    return kDosAccessDenied;
  }
  // Set only after every check has passed, so a failed open leaves the file closed.
  file.fd = fd;
  return kDosOk;
}

}  // namespace

// The result of close is lost here; a caller that needs it must call BinaryClose first.
BinaryFile::~BinaryFile() {
  if (fd >= 0) close(fd);
}

int BinaryOpenRead(BinaryFile& file, std::string_view name, uint32_t& size, uint32_t& dosStamp) {
  struct stat info {};
  const int result = OpenExisting(file, name, O_RDONLY, info);
  if (result != kDosOk) return result;
  size = static_cast<uint32_t>(info.st_size);
  dosStamp = DosStampOf(info.st_mtime);
  return kDosOk;
}

// O_EXCL makes the check and the creation one step: an existing name fails with EEXIST, which
// OpenErrorCode reports as kDosAccessDenied.
int BinaryCreateNew(BinaryFile& file, std::string_view name) {
  std::string path;
  if (file.IsOpen()) BinaryClose(file);
  if (!HostPath(name, path)) return kDosPathNotFound;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return OpenErrorCode(errno, path);
  file.fd = fd;
  return kDosOk;
}

// With O_APPEND each write goes to the end of the file, even after a BinarySeek.
int BinaryOpenAppend(BinaryFile& file, std::string_view name, uint32_t& size) {
  struct stat info {};
  const int result = OpenExisting(file, name, O_WRONLY | O_APPEND, info);
  if (result != kDosOk) return result;
  size = static_cast<uint32_t>(info.st_size);
  return kDosOk;
}

// One successful read may give fewer bytes than asked for; kDosOk with got 0 for a nonzero count
// means the end of the file. Only an interrupted read is repeated.
int BinaryRead(BinaryFile& file, uint8_t* bytes, size_t count, size_t& got) {
  got = 0;
  if (!file.IsOpen()) return kDosFileNotOpen;
  for (;;) {
    const ssize_t n = read(file.fd, bytes, count);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return kDosOk;
    }
    if (errno != EINTR) return kDosDiskReadError;
  }
}

// The host may take only part of the bytes, so the loop goes on with the rest. After an error,
// some of them may already be in the file.
int BinaryWrite(BinaryFile& file, const uint8_t* bytes, size_t count) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  while (count > 0) {
    const ssize_t n = write(file.fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kDosDiskWriteError;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return kDosOk;
}

// An offset beyond the end is no error; the next read there gives 0 bytes.
int BinarySeek(BinaryFile& file, uint32_t offset) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  return lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? kDosDiskReadError : kDosOk;
}

int BinaryClose(BinaryFile& file) {
  if (!file.IsOpen()) return kDosFileNotOpen;
  const int result = close(file.fd) == 0 ? kDosOk : kDosDiskWriteError;
  // Cleared even when close fails: the number may soon belong to another file, which a second
  // close would hit.
  file.fd = -1;
  return result;
}

bool DosFileExists(std::string_view name) {
  std::string path;
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link counts as existing, just as it does
  // for the exclusive create.
  return HostPath(name, path) && lstat(path.c_str(), &info) == 0;
}

int DosRemoveFile(std::string_view name) {
  std::string path;
  if (!HostPath(name, path)) return kDosFileNotFound;
  return unlink(path.c_str()) == 0 ? kDosOk : OpenErrorCode(errno, path);
}

// The result 0 stands for an empty file as well as for a missing one, a folder, or one over 2 GB.
uint32_t DosFileSize(std::string_view name) {
  std::string path;
  struct stat info {};
  if (!HostPath(name, path) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return info.st_size > INT32_MAX ? 0 : static_cast<uint32_t>(info.st_size);
}

int DosRenameNoReplace(std::string_view from, std::string_view to) {
  std::string fromPath;
  std::string toPath;
  if (!HostPath(from, fromPath) || !HostPath(to, toPath)) return kDosFileNotFound;
  // A hard link fails where the target exists, so nothing is ever overwritten.
  if (link(fromPath.c_str(), toPath.c_str()) != 0) return OpenErrorCode(errno, toPath);
  // Until this step the file has both names, so an end of the program between link and unlink
  // loses no data.
  unlink(fromPath.c_str());
  return kDosOk;
}

int DosMakeFolder(std::string_view name) {
  std::string path;
  if (!HostPath(name, path)) return kDosPathNotFound;
  if (mkdir(path.c_str(), kNewFolderMode) == 0) return kDosOk;
  struct stat info {};
  // A folder that is already there counts as success; a plain file of that name ends as
  // kDosAccessDenied.
  if (errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kDosOk;
  return OpenErrorCode(errno, path);
}

uint64_t DosFreeBytes(std::string_view folder) {
  std::string path;
  if (!HostPath(folder.empty() ? std::string_view(".") : folder, path)) return 0;
  struct statvfs disk {};
  if (statvfs(path.c_str(), &disk) != 0) return 0;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize; widening first keeps
  // the product in 64 bits.
  return uint64_t(disk.f_bavail) * disk.f_frsize;
}

void DosSetFileStamp(std::string_view name, uint32_t dosStamp) {
  std::string path;
  if (!HostPath(name, path)) return;
  const uint32_t date = dosStamp >> 16;
  const uint32_t time = dosStamp & 0xFFFF;
  struct tm local {};
  // The reverse of DosStampOf: tm_year counts from 1900 and the stamp from 1980, hence 80; a year
  // field of 44 gives 124, which is 2024.
  local.tm_year = int(date >> 9) + 80;
  local.tm_mon = int((date >> 5) & 0x0F) - 1;
  local.tm_mday = int(date & 0x1F);
  local.tm_hour = int(time >> 11);
  local.tm_min = int((time >> 5) & 0x3F);
  local.tm_sec = int(time & 0x1F) * 2;
  // Lets mktime work out whether summer time applied on that date.
  local.tm_isdst = -1;
  // A stamp of 0 has month 0 and day 0, which is no date; the file then keeps its time.
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1) return;
  const time_t when = mktime(&local);
  if (when == time_t(-1)) return;
  struct timeval times[2] = {{when, 0}, {when, 0}};
  utimes(path.c_str(), times);
}

}  // namespace pc
