// What the fuzz targets share: a check that ends the run with a message libFuzzer reports
// as a crash, and a scratch folder (the working directory) emptied before every run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A failed property: named on standard error, then an abort that libFuzzer catches and
// keeps the input of.
inline void Check(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", what.c_str());
  std::abort();
}

// Makes the working directory a scratch folder of this process (once) and empties it, so
// that every run starts without files and none reaches another folder. A target that uses
// it needs its corpus folder given as an absolute path (scripts/run-fuzz.sh does).
inline void EnterEmptyScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvian-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    return std::filesystem::path(pattern);
  }();
  std::filesystem::current_path(folder);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace fuzz
