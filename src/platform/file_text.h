// The station files' character set: what the files that the program reads and writes
// through the virtual DOS hold on the host. CP437, the default, is byte for byte. UTF-8, as
// every Linux editor writes: a file is read as CP437 for the program (a byte-order mark at
// its start dropped, a character CP437 lacks as the stand-in, bytes that are no valid UTF-8
// as they are, so that an old CP437 file still reads right) and written in UTF-8, control
// codes (CR, LF, BEL, 26) unchanged. The names the program hands the DOS (files, folders, a
// program to run) are translated the same way. The settings file KORVIAN.DEF stays CP437
// byte for byte whatever the setting: its format is shared with the program on DOS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/utf8.h"

namespace pc {

// CP437 or UTF-8; ResetMachine sets CP437.
void SetFileCharset(Charset charset);
Charset FileCharset();

// The host's name for a name the program gives (CP437).
std::string HostName(std::string_view dosName);
// Whether the text of the file the program names is translated: under UTF-8, every file
// but one whose name (the part after the last '/') is KORVIAN.DEF, in any case.
bool FileTextTranslated(std::string_view dosName);

// A UTF-8 file read as CP437, one buffer at a time: a character split between two reads
// is decoded whole.
class FileTextReader {
 public:
  // Room kept at the front of every read's buffer for the bytes of a split character.
  static constexpr size_t kCarryRoom = 3;
  // Decodes the count host bytes that were read to buffer + kCarryRoom into CP437 from
  // buffer[0] on (what is written never overtakes what is still to be read); returns how
  // many codes there are. The bytes of an unfinished character wait for the next read.
  size_t Decode(uint8_t* buffer, size_t count);
  // At the file's end: the bytes of an unfinished character as they are; returns how many.
  size_t Finish(uint8_t* buffer);

 private:
  Utf8Decoder decoder_;
  bool atStart_ = true;
};

}  // namespace pc
