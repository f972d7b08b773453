// A KORVIAN station folder on a kiss:tcp: line, and the program started in it.
#include "support/kiss_station.h"

#include <fstream>
#include <iterator>

#include "support/temp_folder.h"

namespace support {

KissStation::KissStation(const std::string& call, uint16_t modemPort) : call_(call) {
  dir_ = MakeTempFolder("korvian-kiss");
  const std::filesystem::path demo = std::filesystem::path(KORVIAN_SOURCE_DIR) / "demo";
  for (const char* name : {"KORVIAN.INI", "KORVIAN.MAC", "KORVIAN.HLP", "KORVIAN.INF"}) {
    std::filesystem::copy_file(demo / name, dir_ / name);
  }
  std::ofstream(dir_ / "KORVIAN.PRT")
      << "COM1 kiss:tcp:127.0.0.1:" << std::to_string(modemPort) << "\n";
}

KissStation::~KissStation() {
  program.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

bool KissStation::Start() {
  program = std::make_unique<PtyProgram>();
  PtyOptions options;
  options.binary = KORVIAN_BINARY;
  options.workDir = dir_.string();
  return program->Start(options);
}

bool KissStation::TypeKeyByKey(std::string_view keys, int timeoutMs) {
  std::string typed;
  for (char key : keys) {
    typed += key;
    program->Send(std::string(1, key));
    if (!program->WaitForText(typed, timeoutMs)) return false;
  }
  return true;
}

std::string KissStation::ReadFile(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void KissStation::WriteFile(const std::string& name, const std::string& text) const {
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

}  // namespace support
