// DOS services: text files with an I/O result after every operation, running a program.
//
// Results are DOS error codes: 0 success, 2 file not found, 3 path not found, 4 too many
// open files, 5 access denied, 100 disk read error, 101 disk write error, 103 file not open,
// 104 not open for input, 105 not open for output, 106 invalid number.
// An empty file name fails like a missing file. Character 26 marks the end of a text file.
// Names and texts are CP437 for the program; what they are on the host is the station files'
// character set (file_text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii/control_chars.h"
#include "platform/file_text.h"

namespace pc {

constexpr int kDosOk = 0;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosDiskReadError = 100;
constexpr int kDosDiskWriteError = 101;
constexpr int kDosFileNotOpen = 103;
constexpr int kDosNotOpenForInput = 104;
constexpr int kDosNotOpenForOutput = 105;
constexpr int kDosInvalidNumber = 106;

constexpr uint8_t kEofMark = ascii::kCtrlZ;

// A text file. Writing is buffered; every open file for writing is flushed when the
// program ends by Halt or by a host signal. An open file must stay where it is (the list
// of files open for writing knows it by its address); one that goes out of scope open is
// closed, and an unfinished DosRewriteWhole then leaves the old file as it was.
struct DosFile {
  int fd = -1;
  bool writing = false;
  std::string path;           // as opened
  std::string replaceTarget;  // DosRewriteWhole: the name the file gets at close
  std::vector<uint8_t> buffer;
  size_t bufferPos = 0;      // reading: next byte in buffer
  size_t bufferLen = 0;      // reading: bytes in buffer; writing: bytes not yet written
  bool physicalEnd = false;  // reading: the host file has no more bytes
  bool writeFailed = false;  // writing: a write has failed since the file was opened
  bool translated = false;   // the host file is UTF-8 (FileTextTranslated)
  FileTextReader reader;     // reading a translated file
  bool DosFileIsOpen() const { return fd >= 0; }
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();
};

int DosReset(DosFile& file, std::string_view name);    // open for reading
int DosAppend(DosFile& file, std::string_view name);   // for appending; overwrites a final 26
int DosRewrite(DosFile& file, std::string_view name);  // create, or empty an existing one
// Like DosRewrite, but the old file is replaced whole only when the new one is closed, so
// an interrupted write never leaves a half-written file.
int DosRewriteWhole(DosFile& file, std::string_view name);
int DosClose(DosFile& file);
int DosFlush(DosFile& file);

// Reading. At the end (physical, or a character 26) DosEof is true and reads give 26.
bool DosEof(DosFile& file);
int DosReadChar(DosFile& file, uint8_t& ch);
int DosPeekChar(DosFile& file, uint8_t& ch);
// One line by the DOS text rules: it ends with CR, optionally followed by LF, or with an LF
// alone (a file saved on Linux); at most maxChars are kept and the rest of the line skipped.
int DosReadLine(DosFile& file, std::string& line, size_t maxChars = 255);

// Writing.
int DosWrite(DosFile& file, std::string_view bytes);
int DosWriteChar(DosFile& file, uint8_t ch);

// Writes out the buffers of every file open for writing (Halt and host signals use it).
void FlushOpenFiles();

// Runs a program file: the path as given, no shell and no search path, the command line as
// its one argument (none when empty). An empty path runs the user's editor: $VISUAL, else
// $EDITOR, split at blanks, a bare name looked up in PATH, still no shell, the command
// line as its last argument; neither set, "editor" where PATH has it, else "vi" (neither
// there: 2). The host terminal is handed to it and taken back;
// the lines are serviced while it runs. dosError is 0 when it ran (2 when it could not be
// started); exitCode is its exit code, not 0 when a signal ended it.
struct ExecResult {
  int dosError = 0;
  int exitCode = 0;
};
ExecResult DosExec(std::string_view program, std::string_view commandLine);

}  // namespace pc
