// The command line of the real binary: the options table, the LINE argument in the port
// map's words, and the checks that come before the program may start.
#include "platform/command_line.h"

#include <getopt.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/charset_line.h"
#include "platform/file_text.h"
#include "platform/machine.h"
#include "platform/port_map.h"
#include "platform/returning_line.h"

namespace pc {

namespace {

constexpr const char* kUsage =
    "Aufruf: korvian [OPTIONEN] [LEITUNG]\n"
    "KORVIAN, das Terminalprogramm f\u00fcr Packet Radio, mit dem TNC an einem COM-Port.\n"
    "\n"
    "  LEITUNG            was in diesem Lauf den COM-Port der Einstellungen bedient\n"
    "                     (KORVIAN.DEF), vor dem, was KORVIAN.PRT f\u00fcr ihn sagt: ein\n"
    "                     Ger\u00e4tepfad (/dev/ttyUSB0), sim, loop, tcp:HOST:PORT oder\n"
    "                     rfc2217:HOST:PORT\n"
    "  -d, --dir ORDNER   der Stationsordner: dort werden alle Dateien gelesen und\n"
    "                     geschrieben, auch KORVIAN.PRT (sonst im aktuellen Ordner)\n"
    "  --charset ZEICHENSATZ\n"
    "                     was die Leitungen in diesem Lauf tragen, vor dem, was\n"
    "                     KORVIAN.PRT sagt: cp437, utf-8 oder latin-1\n"
    "  --file-charset ZEICHENSATZ\n"
    "                     worin die Dateien des Stationsordners stehen: cp437 oder utf-8\n"
    "                     (KORVIAN.DEF bleibt immer cp437)\n"
    "  -h, --help         diese Hilfe\n"
    "  -V, --version      Name und Version\n"
    "\n"
    "Mehr in \"man korvian\".\n";

// Options without a short form.
constexpr int kCharsetOption = 0x100;
constexpr int kFileCharsetOption = 0x101;

constexpr option kOptions[] = {
    {"dir", required_argument, nullptr, 'd'},
    {"charset", required_argument, nullptr, kCharsetOption},
    {"file-charset", required_argument, nullptr, kFileCharsetOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
constexpr const char* kShortOptions = ":d:hV";

CommandLine UsageError(std::string error) {
  CommandLine faulty;
  faulty.action = CommandLine::Action::kUsageError;
  faulty.error = std::move(error);
  return faulty;
}

// The option as the user wrote it, for a message about it: getopt has just passed the
// argument that holds it.
std::string OptionAsWritten(char* const* argv, int index, int shortOption) {
  const std::string written = argv[index];
  if (written.rfind("--", 0) == 0) return written.substr(0, written.find('='));
  return std::string("-") + static_cast<char>(shortOption);
}

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

// LINE as the port map takes it: a line word as it stands, a device path absolute. A word
// that is neither a line word nor a path (no '/', and no such file) is a fault.
bool ResolveLine(const std::string& text, const std::string& startFolder, std::string& line,
                 std::string& error) {
  const std::string problem = text.empty() ? "die Leitung ist leer" : DeviceProblem(text);
  if (problem.empty()) {
    line = text;
    return true;
  }
  const std::string fromStart = startFolder + "/" + text;
  if (!text.empty() && (text.find('/') != std::string::npos || Exists(fromStart))) {
    line = fromStart;
    return true;
  }
  error = problem;
  return false;
}

// The character sets: --charset for the lines, --file-charset for the station files. Empty
// when the word names a set the option takes, otherwise what is wrong.
std::string TakeCharsetOption(int option, const char* word, CommandLine& result) {
  Charset charset = Charset::kCp437;
  const std::string problem = option == kCharsetOption ? LineCharsetProblem(word, charset)
                                                       : FileCharsetProblem(word, charset);
  if (!problem.empty()) return problem;
  (option == kCharsetOption ? result.charset : result.fileCharset) = charset;
  return {};
}

std::string CurrentFolder() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
}

std::string FolderProblem(int error) {
  switch (error) {
    case ENOENT:
      return "gibt es nicht";
    case ENOTDIR:
      return "ist kein Ordner";
    case EACCES:
      return "keine Berechtigung";
    default:
      return "nicht zu \u00f6ffnen";
  }
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* const* argv, const std::string& startFolder) {
  CommandLine result;
  opterr = 0;
  optind = 0;  // glibc: start afresh, also after an earlier parse
  for (;;) {
    const int option = getopt_long(argc, argv, kShortOptions, kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'd':
        result.folder = optarg;
        break;
      case 'h':
        result.action = CommandLine::Action::kHelp;
        break;
      case 'V':
        if (result.action != CommandLine::Action::kHelp)
          result.action = CommandLine::Action::kVersion;
        break;
      case kCharsetOption:
      case kFileCharsetOption:
        if (std::string problem = TakeCharsetOption(option, optarg, result); !problem.empty()) {
          return UsageError(std::string(option == kCharsetOption ? "--charset" : "--file-charset") +
                            ": " + problem);
        }
        break;
      case ':':
        return UsageError("zur Option " + OptionAsWritten(argv, optind - 1, optopt) +
                          " fehlt das Argument");
      default:
        return UsageError("unbekannte Option " + OptionAsWritten(argv, optind - 1, optopt));
    }
  }
  if (result.action != CommandLine::Action::kRun) return result;
  std::vector<std::string> lines(argv + optind, argv + argc);
  if (lines.size() > 1) {
    return UsageError("nur eine Leitung: \"" + lines[1] + "\" ist zu viel");
  }
  if (lines.size() == 1) {
    std::string error;
    if (!ResolveLine(lines[0], startFolder, result.line, error)) return UsageError(error);
  }
  return result;
}

std::optional<int> TakeCommandLine(int argc, char** argv, std::string_view version) {
  const CommandLine commandLine = ParseCommandLine(argc, argv, CurrentFolder());
  switch (commandLine.action) {
    case CommandLine::Action::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::printf("KORVIAN %.*s\n", static_cast<int>(version.size()), version.data());
      return 0;
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "korvian: %s (Hilfe: korvian --help)\n", commandLine.error.c_str());
      return 2;
    case CommandLine::Action::kRun:
      break;
  }
  if (!commandLine.folder.empty() && chdir(commandLine.folder.c_str()) != 0) {
    std::fprintf(stderr, "korvian: Stationsordner \"%s\": %s\n", commandLine.folder.c_str(),
                 FolderProblem(errno).c_str());
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "korvian: braucht ein Terminal als Standardein- und -ausgabe "
                 "(KORVIAN ist ein Vollbildprogramm)\n");
    return 1;
  }
  const PortMap map = ConnectPortsFromMap(kPortMapFile, kActiveConsolesFile, commandLine.charset);
  if (!commandLine.line.empty()) {
    const std::string device = commandLine.line;
    const Charset charset = commandLine.charset.value_or(Charset::kCp437);
    AttachLineToPortInUse(device, [device, charset](std::string& why) {
      return WithCharset(OpenReturningLine(device, why), charset);
    });
  }
  SetFileCharset(commandLine.fileCharset.value_or(map.fileCharset));
  return std::nullopt;
}

}  // namespace pc
