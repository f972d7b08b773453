// Byte streams over the platform's TCP and tty lines.
#include "platform/byte_stream.h"

#include "platform/tcp_line.h"
#include "platform/tty_line.h"

namespace pc {

std::unique_ptr<ByteStream> ByteStream::OpenTcp(const std::string& hostPort, std::string& why) {
  std::unique_ptr<TcpLine> line = TcpLine::Open(hostPort, false, why);
  if (!line) return nullptr;
  return std::unique_ptr<ByteStream>(new ByteStream(std::move(line)));
}

std::unique_ptr<ByteStream> ByteStream::OpenSerial(const std::string& device, uint32_t speed,
                                                   std::string& why) {
  std::unique_ptr<TtyLine> line = TtyLine::Open(device, why);
  if (!line) return nullptr;
  line->Apply(LineParams{speed, 8, 'N', 1});
  line->SetModemControl(true, true);
  return std::unique_ptr<ByteStream>(new ByteStream(std::move(line)));
}

void ByteStream::Write(std::string_view bytes) {
  for (char c : bytes) line_->Send(static_cast<uint8_t>(c));
}

std::string ByteStream::Read(uint64_t nowUs) {
  constexpr int kMaxReads = 64;  // a busy modem does not hold the machine up
  std::string bytes;
  for (int read = 0; read < kMaxReads; ++read) {
    line_->Service(nowUs);
    const size_t before = bytes.size();
    uint8_t byte = 0;
    while (line_->Receive(byte)) bytes += static_cast<char>(byte);
    if (bytes.size() == before) break;
  }
  return bytes;
}

}  // namespace pc
