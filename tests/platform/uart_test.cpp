// The 8250 cards and the PIC, register by register: the transcripts in uart_transcripts/
// each run on a fresh machine with a memory line on every card.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "uart_transcripts/transcript.h"

namespace {

std::filesystem::path TranscriptDir() {
  return std::filesystem::path(KORVIAN_SOURCE_DIR) / "tests" / "platform" / "uart_transcripts";
}

std::vector<std::string> TranscriptNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TranscriptDir())) {
    if (entry.path().extension() == ".t") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class UartTranscript : public ::testing::TestWithParam<std::string> {};

TEST_P(UartTranscript, RunsAsWritten) {
  std::ifstream in(TranscriptDir() / (GetParam() + ".t"));
  ASSERT_TRUE(in) << "cannot read " << GetParam();
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  transcript::Transcript run;
  std::vector<std::string> failures = run.Run(script);
  for (const std::string& failure : failures) ADD_FAILURE() << GetParam() << " " << failure;
}

INSTANTIATE_TEST_SUITE_P(Hardware, UartTranscript, ::testing::ValuesIn(TranscriptNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
