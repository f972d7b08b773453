// The DOS text files of the virtual PC on host files: buffered reads and writes with a DOS
// error code as the result of every operation, the end-of-file mark 26, DOS line ends, the
// whole-file replacement, and the list of files open for writing that the program's end
// (Halt, a host signal) flushes.
#include "platform/dos.h"
#include "platform/dos/open_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "ascii/control_chars.h"
#include "platform/cpu.h"

namespace pc {

namespace {

constexpr size_t kBufferBytes = 4096;
constexpr size_t kMaxWritingFiles = 32;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as the host's own tools create
constexpr const char* kTempSuffix = ".~XXXXXX";

// The files open for writing. Lock-free slots, so that the host's signal path can walk
// them while the program is anywhere.
std::atomic<DosFile*> writingFiles[kMaxWritingFiles];

int FreeWritingSlot() {
  for (size_t i = 0; i < kMaxWritingFiles; ++i) {
    if (writingFiles[i].load() == nullptr) return static_cast<int>(i);
  }
  return -1;
}

void Unregister(DosFile& file) {
  for (std::atomic<DosFile*>& slot : writingFiles) {
    DosFile* expected = &file;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

// A DOS name as a host path: empty names, and names no DOS file can have, are missing files.
bool HostPath(std::string_view name, std::string& path) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  path = HostName(name);
  return true;
}

bool DirectoryPartMissing(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  std::string directory = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat info {};
  return stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}


bool IsDirectory(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

int CloseDescriptor(int fd) {
  // Linux releases the descriptor even when close reports an error: never retry.
  return close(fd) == 0 ? kDosOk : kDosDiskWriteError;
}

void Attach(DosFile& file, int fd, bool writing, std::string path, std::string replaceTarget,
            int slot, std::string_view name) {
  file.fd = fd;
  file.writing = writing;
  file.translated = FileTextTranslated(name);
  file.reader = FileTextReader();
  file.path = std::move(path);
  file.replaceTarget = std::move(replaceTarget);
  file.buffer.assign(kBufferBytes, 0);
  file.bufferPos = 0;
  file.bufferLen = 0;
  file.physicalEnd = false;
  file.writeFailed = false;
  if (writing) writingFiles[slot].store(&file);
}

void Detach(DosFile& file) {
  Unregister(file);
  file.fd = -1;
  file.writing = false;
  file.replaceTarget.clear();
  file.bufferPos = 0;
  file.bufferLen = 0;
}

// Writes the buffered bytes out. Safe in a signal handler: nothing but write().
int WriteOut(DosFile& file) {
  size_t done = 0;
  while (done < file.bufferLen) {
    ssize_t n = write(file.fd, file.buffer.data() + done, file.bufferLen - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file.bufferLen = 0;
      file.writeFailed = true;
      return kDosDiskWriteError;
    }
    done += static_cast<size_t>(n);
  }
  file.bufferLen = 0;
  return kDosOk;
}

// Closes without a result: a writer's bytes are written out, an unfinished whole-file
// replacement is dropped and the old file stays.
void CloseQuietly(DosFile& file) {
  if (!file.DosFileIsOpen()) return;
  if (file.writing && file.replaceTarget.empty()) WriteOut(file);
  close(file.fd);
  if (!file.replaceTarget.empty()) unlink(file.path.c_str());
  Detach(file);
}

// The mode a replacement gets: the old file's, or a new file's.
mode_t ReplacementMode(const struct stat* old) {
  if (old != nullptr) return old->st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

int OpenForWriting(DosFile& file, std::string_view name, int flags) {
  ServiceMachine();
  CloseQuietly(file);
  std::string path;
  if (!HostPath(name, path)) return kDosFileNotFound;
  int slot = FreeWritingSlot();
  if (slot < 0) return kDosTooManyOpenFiles;
  int fd = open(path.c_str(), flags | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return OpenErrorCode(errno, path);
  Attach(file, fd, true, std::move(path), std::string(), slot, name);
  return kDosOk;
}

int CheckReadable(const DosFile& file) {
  if (!file.DosFileIsOpen()) return kDosFileNotOpen;
  return file.writing ? kDosNotOpenForInput : kDosOk;
}

int CheckWritable(const DosFile& file) {
  if (!file.DosFileIsOpen()) return kDosFileNotOpen;
  return file.writing ? kDosOk : kDosNotOpenForOutput;
}

// Makes sure the buffer holds the next byte, unless the file is at its physical end. A read
// error ends the file, so that a reader looping to the end always gets there. A translated
// file is read behind the room for a split character and decoded to the buffer's start.
int Fill(DosFile& file) {
  if (file.bufferPos < file.bufferLen || file.physicalEnd) return kDosOk;
  file.bufferPos = 0;
  file.bufferLen = 0;
  const size_t room = file.translated ? FileTextReader::kCarryRoom : 0;
  for (;;) {
    ssize_t n = read(file.fd, file.buffer.data() + room, file.buffer.size() - room);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file.physicalEnd = true;
      if (file.translated) file.bufferLen = file.reader.Finish(file.buffer.data());
      return n == 0 ? kDosOk : kDosDiskReadError;
    }
    const size_t count = static_cast<size_t>(n);
    file.bufferLen = file.translated ? file.reader.Decode(file.buffer.data(), count) : count;
    if (file.bufferLen > 0) return kDosOk;
  }
}

bool AtEnd(const DosFile& file) {
  return file.bufferPos >= file.bufferLen || file.buffer[file.bufferPos] == kEofMark;
}

// The next character (26 at the end, which is never passed), taken or only looked at.
int NextChar(DosFile& file, uint8_t& ch, bool take) {
  ch = kEofMark;
  int result = Fill(file);
  if (result != kDosOk || AtEnd(file)) return result;
  ch = file.buffer[file.bufferPos];
  if (take) ++file.bufferPos;
  return kDosOk;
}

// Puts host bytes into the write buffer, writing it out whenever it is full.
int Buffer(DosFile& file, std::string_view bytes) {
  int result = kDosOk;
  size_t done = 0;
  while (result == kDosOk && done < bytes.size()) {
    if (file.bufferLen == file.buffer.size()) {
      result = WriteOut(file);
      continue;
    }
    size_t room = file.buffer.size() - file.bufferLen;
    size_t n = bytes.size() - done < room ? bytes.size() - done : room;
    for (size_t i = 0; i < n; ++i) file.buffer[file.bufferLen + i] = bytes[done + i];
    file.bufferLen += n;
    done += n;
  }
  return result;
}

// CP437 text in UTF-8: runs of ASCII and control codes as they are, every other code as its
// character.
int BufferAsUtf8(DosFile& file, std::string_view text) {
  int result = kDosOk;
  size_t at = 0;
  while (result == kDosOk && at < text.size()) {
    size_t run = at;
    while (run < text.size() && static_cast<uint8_t>(text[run]) < 0x80) ++run;
    if (run > at) {
      result = Buffer(file, text.substr(at, run - at));
      at = run;
    } else {
      result = Buffer(file, Utf8OfCp437(static_cast<uint8_t>(text[at++])));
    }
  }
  return result;
}

}  // namespace

int OpenErrorCode(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return DirectoryPartMissing(path) ? kDosPathNotFound : kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EIO:
      return kDosDiskWriteError;
    default:  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY and the rest
      return kDosAccessDenied;
  }
}

DosFile::~DosFile() {
  CloseQuietly(*this);
}

int DosReset(DosFile& file, std::string_view name) {
  ServiceMachine();
  CloseQuietly(file);
  std::string path;
  if (!HostPath(name, path)) return kDosFileNotFound;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OpenErrorCode(errno, path);
  if (IsDirectory(fd)) {
    close(fd);
    return kDosAccessDenied;
  }
  Attach(file, fd, false, std::move(path), std::string(), -1, name);
  return kDosOk;
}

int DosAppend(DosFile& file, std::string_view name) {
  int result = OpenForWriting(file, name, O_RDWR);
  if (result != kDosOk) return result;
  off_t size = lseek(file.fd, 0, SEEK_END);
  uint8_t last = 0;
  if (size > 0 && pread(file.fd, &last, 1, size - 1) == 1 && last == kEofMark) {
    lseek(file.fd, size - 1, SEEK_SET);
  }
  return kDosOk;
}

int DosRewrite(DosFile& file, std::string_view name) {
  return OpenForWriting(file, name, O_WRONLY | O_CREAT | O_TRUNC);
}

int DosRewriteWhole(DosFile& file, std::string_view name) {
  ServiceMachine();
  CloseQuietly(file);
  std::string target;
  if (!HostPath(name, target)) return kDosFileNotFound;
  struct stat old {};
  bool exists = stat(target.c_str(), &old) == 0;
  if (exists && (S_ISDIR(old.st_mode) || access(target.c_str(), W_OK) != 0)) {
    return kDosAccessDenied;
  }
  int slot = FreeWritingSlot();
  if (slot < 0) return kDosTooManyOpenFiles;
  std::string temp = target + kTempSuffix;
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return OpenErrorCode(errno, target);
  fchmod(fd, ReplacementMode(exists ? &old : nullptr));
  Attach(file, fd, true, std::move(temp), std::move(target), slot, name);
  return kDosOk;
}

int DosClose(DosFile& file) {
  ServiceMachine();
  if (!file.DosFileIsOpen()) return kDosFileNotOpen;
  int result = kDosOk;
  if (file.writing) result = WriteOut(file);
  if (!file.replaceTarget.empty() && result == kDosOk && fsync(file.fd) != 0) {
    result = kDosDiskWriteError;
  }
  int closed = CloseDescriptor(file.fd);
  if (result == kDosOk) result = closed;
  if (!file.replaceTarget.empty()) {
    if (result == kDosOk && file.writeFailed) result = kDosDiskWriteError;
    if (result == kDosOk && rename(file.path.c_str(), file.replaceTarget.c_str()) != 0) {
      result = OpenErrorCode(errno, file.replaceTarget);
    }
    if (result != kDosOk) unlink(file.path.c_str());
  }
  Detach(file);
  return result;
}

int DosFlush(DosFile& file) {
  ServiceMachine();
  if (!file.DosFileIsOpen()) return kDosFileNotOpen;
  return file.writing ? WriteOut(file) : kDosOk;
}

bool DosEof(DosFile& file) {
  ServiceMachine();
  if (CheckReadable(file) != kDosOk) return true;
  Fill(file);
  return AtEnd(file);
}

int DosReadChar(DosFile& file, uint8_t& ch) {
  ServiceMachine();
  ch = kEofMark;
  int result = CheckReadable(file);
  return result != kDosOk ? result : NextChar(file, ch, true);
}

int DosPeekChar(DosFile& file, uint8_t& ch) {
  ServiceMachine();
  ch = kEofMark;
  int result = CheckReadable(file);
  return result != kDosOk ? result : NextChar(file, ch, false);
}

int DosReadLine(DosFile& file, std::string& line, size_t maxChars) {
  ServiceMachine();
  line.clear();
  int result = CheckReadable(file);
  uint8_t ch = 0;
  while (result == kDosOk) {
    result = NextChar(file, ch, true);
    if (result != kDosOk || ch == kEofMark) break;
    if (ch == ascii::kLf) break;  // a line end of a file saved on Linux
    if (ch == ascii::kCr) {
      result = NextChar(file, ch, false);
      if (result == kDosOk && ch == ascii::kLf) ++file.bufferPos;
      break;
    }
    if (line.size() < maxChars) line.push_back(static_cast<char>(ch));
  }
  return result;
}

int DosWrite(DosFile& file, std::string_view bytes) {
  ServiceMachine();
  const int result = CheckWritable(file);
  if (result != kDosOk) return result;
  return file.translated ? BufferAsUtf8(file, bytes) : Buffer(file, bytes);
}

int DosWriteChar(DosFile& file, uint8_t ch) {
  char c = static_cast<char>(ch);
  return DosWrite(file, std::string_view(&c, 1));
}

void FlushOpenFiles() {
  // A whole-file replacement is not finished by an end of the program: its old file stays.
  for (std::atomic<DosFile*>& slot : writingFiles) {
    DosFile* file = slot.load();
    if (file != nullptr && file->replaceTarget.empty()) WriteOut(*file);
  }
}

}  // namespace pc
