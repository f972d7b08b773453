// KORVIAN as a station on a KISS modem for tests: the built program in a pty (read through
// libvterm) in a station folder of its own, copied from demo/, whose KORVIAN.PRT puts COM1
// on the built-in TNC with a kiss:tcp: line to the modem on 127.0.0.1. The folder goes with the
// station.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "support/pty_program.h"

namespace support {

class KissStation {
 public:
  KissStation(const std::string& call, uint16_t modemPort);
  ~KissStation();
  KissStation(const KissStation&) = delete;
  KissStation& operator=(const KissStation&) = delete;

  bool Start();
  void Type(std::string_view keys) { program->Send(keys); }
  void Alt(char letter) { program->Send(std::string("\x1b") + letter); }
  // The keys one at a time, each after the TNC's echo of the ones before has shown.
  bool TypeKeyByKey(std::string_view keys, int timeoutMs);
  std::string ReadFile(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& text) const;
  std::string Dump() { return program->Screen().Dump(); }
  const std::string& Call() const { return call_; }

  std::unique_ptr<PtyProgram> program;

 private:
  std::string call_;
  std::filesystem::path dir_;
};

}  // namespace support
