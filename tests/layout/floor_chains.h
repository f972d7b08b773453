// The floors of src/floors.txt: each line a chain of folders, top to bottom.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace layout {

const std::filesystem::path kSourceDir = std::filesystem::path(KORVIAN_SOURCE_DIR) / "src";

// Folder -> floor number (0 at the top), one map per chain.
using Chain = std::map<std::string, int>;

std::vector<Chain> ReadChains();

// Whether lower stands below upper in a chain that holds both.
bool Below(const std::vector<Chain>& chains, const std::string& upper, const std::string& lower);

}  // namespace layout
