// The folders under src/ form the floors that src/floors.txt declares: every include runs
// from a folder to one on a lower floor of a chain that holds both, and the includes
// between folders close no circle. A sub-folder is a floor of its own, named by its path
// under src/ (platform/lines). No folder holds more files than one reads at a glance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layout/floor_chains.h"

namespace {

namespace fs = std::filesystem;

using layout::Below;
using layout::Chain;
using layout::kSourceDir;
using layout::ReadChains;

// Folder -> the folders its files include, with one file that does it for the message.
using Includes = std::map<std::string, std::map<std::string, std::string>>;

bool IsCode(const fs::path& file) {
  return file.extension() == ".cpp" || file.extension() == ".h";
}

// The folders under src/ that hold code, by their path under src/ (platform/lines).
std::map<std::string, int> CodeFolders() {
  std::map<std::string, int> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceDir)) {
    if (!entry.is_regular_file() || !IsCode(entry.path())) continue;
    const fs::path folder = fs::relative(entry.path().parent_path(), kSourceDir);
    if (folder != ".") ++files[folder.generic_string()];  // src/main.cpp stands on no floor
  }
  return files;
}

Includes ReadIncludes() {
  Includes includes;
  const std::regex includeLine(R"re(^\s*#\s*include\s+"([A-Za-z_0-9/]+)/[^/"]+")re");
  for (const auto& entry : fs::recursive_directory_iterator(kSourceDir)) {
    if (!entry.is_regular_file() || !IsCode(entry.path())) continue;
    const fs::path relative = fs::relative(entry.path(), kSourceDir);
    const std::string folder = relative.parent_path().generic_string();
    if (folder.empty()) continue;  // src/main.cpp stands on no floor
    std::ifstream file(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(file, line)) {
      if (!std::regex_search(line, match, includeLine)) continue;
      const std::string target = match[1];
      if (target != folder && fs::is_directory(kSourceDir / target)) {
        includes[folder].emplace(target, relative.generic_string());
      }
    }
  }
  return includes;
}

TEST(Floors, EveryFolderUnderSrcStandsOnAFloor) {
  const std::vector<Chain> chains = ReadChains();
  ASSERT_FALSE(chains.empty()) << "src/floors.txt declares no floors";
  for (const auto& [folder, files] : CodeFolders()) {
    bool declared = false;
    for (const Chain& chain : chains) declared = declared || chain.count(folder) > 0;
    EXPECT_TRUE(declared) << "src/" << folder << " is missing from src/floors.txt";
  }
}

// The floors name folders that exist: a folder moved or renamed takes its name along.
TEST(Floors, EveryFloorIsAFolderWithCode) {
  const std::map<std::string, int> folders = CodeFolders();
  for (const Chain& chain : ReadChains()) {
    for (const auto& [folder, floor] : chain) {
      EXPECT_TRUE(folders.count(folder) > 0)
          << "src/floors.txt names " << folder << ", which is no folder of code under src/";
    }
  }
}

TEST(Floors, NoFolderHoldsMoreThanThirtyFiles) {
  for (const auto& [folder, files] : CodeFolders()) {
    EXPECT_LE(files, 30) << "src/" << folder << " holds " << files
                         << " .cpp and .h files: split it into rooms of their own";
  }
}

TEST(Floors, EveryIncludeRunsDownward) {
  const std::vector<Chain> chains = ReadChains();
  for (const auto& [folder, targets] : ReadIncludes()) {
    for (const auto& [target, file] : targets) {
      EXPECT_TRUE(Below(chains, folder, target))
          << "src/" << file << " includes " << target << "/, which is not below " << folder
          << "/ in src/floors.txt";
    }
  }
}

// Guards against chains that contradict each other, which could let a circle through.
TEST(Floors, TheIncludesBetweenFoldersCloseNoCircle) {
  const Includes includes = ReadIncludes();
  std::map<std::string, int> state;  // 1 while on the path, 2 when done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    path.push_back(folder);
    auto found = includes.find(folder);
    if (found != includes.end()) {
      for (const auto& [target, file] : found->second) {
        if (state[target] == 1) {
          std::string circle;
          for (const std::string& step : path) circle += step + " > ";
          ADD_FAILURE() << "the includes close a circle: " << circle << target;
        } else if (state[target] == 0) {
          visit(target);
        }
      }
    }
    path.pop_back();
    state[folder] = 2;
  };
  for (const auto& [folder, targets] : includes) {
    if (state[folder] == 0) visit(folder);
  }
}

}  // namespace
