// The station files' character set, the names at the DOS's door, and the decoding of a
// UTF-8 file as it is read.
#include "platform/file_text.h"

#include "platform/ascii_case.h"
#include "platform/machine/machine_internal.h"

namespace pc {

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr std::string_view kSettingsFileName = "KORVIAN.DEF";

Charset fileCharset = Charset::kCp437;

void ResetFileCharset() {
  fileCharset = Charset::kCp437;
}

const bool kResetRegistered = (internal::AddResetHook(&ResetFileCharset), true);

bool IsSettingsFile(std::string_view dosName) {
  const size_t slash = dosName.rfind('/');
  return SameIgnoringCase(slash == std::string_view::npos ? dosName : dosName.substr(slash + 1),
                          kSettingsFileName);
}

// Characters as their CP437 codes, the byte-order mark at the start left out; bytes that
// are no valid UTF-8 as they are.
struct ToCp437 {
  uint8_t* out;
  size_t count;
  bool& atStart;
  void Character(char32_t character) {
    const bool mark = atStart && character == kByteOrderMark;
    atStart = false;
    if (!mark) out[count++] = Cp437Of(character);
  }
  void Stray(uint8_t byte) {
    atStart = false;
    out[count++] = byte;
  }
};

}  // namespace

void SetFileCharset(Charset charset) {
  fileCharset = charset;
}

Charset FileCharset() {
  return fileCharset;
}

std::string HostName(std::string_view dosName) {
  if (fileCharset != Charset::kUtf8) return std::string(dosName);
  std::string name;
  for (char code : dosName) name += Utf8OfCp437(static_cast<uint8_t>(code));
  return name;
}

bool FileTextTranslated(std::string_view dosName) {
  return fileCharset == Charset::kUtf8 && !IsSettingsFile(dosName);
}

size_t FileTextReader::Decode(uint8_t* buffer, size_t count) {
  ToCp437 sink{buffer, 0, atStart_};
  for (size_t i = 0; i < count; ++i) decoder_.Feed(buffer[kCarryRoom + i], sink);
  return sink.count;
}

size_t FileTextReader::Finish(uint8_t* buffer) {
  ToCp437 sink{buffer, 0, atStart_};
  decoder_.Flush(sink);
  return sink.count;
}

}  // namespace pc
