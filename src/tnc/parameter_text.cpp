// Writing and reading the text of the TNC's parameters.
#include "tnc/parameter_text.h"

#include <algorithm>
#include <vector>

#include "tnc/command_words.h"

namespace tnc {
namespace {

std::vector<const ParamInfo*> TableByName() {
  std::vector<const ParamInfo*> infos;
  for (size_t i = 0; i < static_cast<size_t>(Param::kCount); ++i) {
    infos.push_back(&InfoOf(static_cast<Param>(i)));
  }
  std::sort(infos.begin(), infos.end(), [](const ParamInfo* a, const ParamInfo* b) {
    return std::string_view(a->name) < std::string_view(b->name);
  });
  return infos;
}

const ParamInfo* TableEntry(std::string_view name) {
  for (size_t i = 0; i < static_cast<size_t>(Param::kCount); ++i) {
    const ParamInfo& info = InfoOf(static_cast<Param>(i));
    if (name == info.name) return &info;
  }
  return nullptr;
}

// What a command line of the TNC can hold: its command mode takes printable ASCII alone.
bool Printable(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

bool TakeLine(std::string_view line, Parameters& params) {
  if (!Printable(line)) return false;
  std::string word;
  std::string args;
  SplitCommand(Trim(line), word, args);
  if (args.empty()) return false;
  if (word == "MYCALL") {
    std::optional<Callsign> call = ParseCallsign(args);
    if (!call || args.find(' ') != std::string::npos) return false;
    params.myCall = *call;
    return true;
  }
  if (word == "UNPROTO") return ParsePath(args, params.unproto) == PathError::kNone;
  if (word == "BEACON") {
    return ParseBeacon(args, params.beaconAfter, params.beaconTens) == ValueError::kNone;
  }
  if (word == "BTEXT") return ParseBtext(args, params.btext) == ValueError::kNone;
  const ParamInfo* info = TableEntry(word);
  int value = 0;
  if (!info || ParseValue(*info, args, value) != ValueError::kNone) return false;
  params.Set(info->param, value);
  return true;
}

}  // namespace

std::string FormatParameterText(const Parameters& params) {
  std::string text;
  auto line = [&text](std::string_view name, std::string_view value) {
    text.append(name).append(" ").append(value).append("\n");
  };
  line("MYCALL", params.myCall.Text());
  line("UNPROTO", params.unproto.Text());
  line("BEACON", FormatBeacon(params.beaconAfter, params.beaconTens));
  line("BTEXT", params.btext.empty() ? "%" : params.btext);
  for (const ParamInfo* info : TableByName()) {
    line(info->name, FormatValue(*info, params.Get(info->param)));
  }
  return text;
}

ParameterTextReading ReadParameterText(std::string_view text, Parameters& params) {
  ParameterTextReading reading;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    if (TakeLine(line, params)) {
      ++reading.linesTaken;
    } else if (reading.badLines++ == 0) {
      reading.firstBadLine = number;
    }
  }
  return reading;
}

}  // namespace tnc
