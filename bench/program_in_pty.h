// For the benchmarks: the built program on a pty in a directory of its own, with COM1 on a
// second pty that the benchmark plays as the TNC, taken past the banner into the terminal
// loop.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty_program.h"

namespace bench {

class ProgramInPty {
 public:
  // settingsFile: the KORVIAN.DEF to start with, none when empty.
  explicit ProgramInPty(const std::string& settingsFile = "") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvian-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    if (!tnc_.Open()) return;
    std::ofstream(dir_ / "KORVIAN.PRT") << "COM1 " << tnc_.SlavePath() << "\n";
    if (!settingsFile.empty())
      std::ofstream(dir_ / "KORVIAN.DEF", std::ios::binary) << settingsFile;
    support::PtyOptions options;
    options.binary = KORVIAN_BINARY;
    options.workDir = dir_.string();
    if (!program_.Start(options)) return;
    if (!program_.WaitForText("KORVIAN", kTimeoutMs)) return;
    program_.Send(" ");
    // The clock command with its CR, one more CR, then the key that closed the banner.
    if (!tnc_.WaitForReceived("\r\r ", kTimeoutMs)) return;
    program_.Pump(200);
    ready_ = true;
  }

  ~ProgramInPty() {
    if (program_.Running()) {
      program_.Send("\x1bx");
      int exitCode = 0;
      program_.WaitForExit(kTimeoutMs, exitCode);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool Ready() const { return ready_; }
  support::PtyProgram& Program() { return program_; }
  support::PtyPeer& Tnc() { return tnc_; }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  static constexpr int kTimeoutMs = 10000;
  std::filesystem::path dir_;
  support::PtyPeer tnc_;
  support::PtyProgram program_;
  bool ready_ = false;
};

}  // namespace bench
