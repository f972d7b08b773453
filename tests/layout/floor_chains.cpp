#include "layout/floor_chains.h"

#include <fstream>
#include <sstream>

namespace layout {

std::vector<Chain> ReadChains() {
  std::vector<Chain> chains;
  std::ifstream file(kSourceDir / "floors.txt");
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    Chain chain;
    std::istringstream floors(line);
    std::string token;
    int floor = 0;
    while (floors >> token) {
      if (token == ">") {
        ++floor;
      } else {
        chain[token] = floor;
      }
    }
    chains.push_back(chain);
  }
  return chains;
}

bool Below(const std::vector<Chain>& chains, const std::string& upper, const std::string& lower) {
  for (const Chain& chain : chains) {
    auto up = chain.find(upper);
    auto down = chain.find(lower);
    if (up != chain.end() && down != chain.end() && up->second < down->second) return true;
  }
  return false;
}

}  // namespace layout
