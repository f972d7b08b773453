// The command line of the real binary: the options table, the LINE argument in the port
// map's words, and the checks that come before the program may start.
#include "platform/command_line.h"

#include <getopt.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/charset_options.h"
#include "platform/file_text.h"
#include "platform/host.h"
#include "platform/host/line_options.h"
#include "platform/host_message.h"
#include "platform/lines/charset_line.h"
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
    "                     Ger\u00e4tepfad (/dev/ttyUSB0), sim, loop, tcp:HOST:PORT,\n"
    "                     rfc2217:HOST:PORT, kiss:tcp:HOST[:PORT] oder\n"
    "                     kiss:GER\u00c4T[,BAUD]\n"
    "  -d, --dir ORDNER   der Stationsordner: dort werden alle Dateien gelesen und\n"
    "                     geschrieben, auch KORVIAN.PRT (sonst im aktuellen Ordner)\n"
    "  -b, --baud BIT/S   die Geschwindigkeit der Leitung, 0 bis 65535\n"
    "      --databits N   7 oder 8 Datenbits\n"
    "      --parity P     die Parit\u00e4t: n (keine), e (gerade) oder o (ungerade)\n"
    "      --stopbits N   1 oder 2 Stopbits\n"
    "      --flow F       der Handshake: none (keiner), soft (XON/XOFF) oder\n"
    "                     hard (RTS/CTS)\n"
    "      --call RUFZEICHEN\n"
    "                     das eigene Rufzeichen (DL1ABC, DL1ABC-5), h\u00f6chstens\n"
    "                     9 Zeichen\n"
    "                     Diese sechs gelten wie die Werte aus ALT-P: sie ersetzen die\n"
    "                     aus KORVIAN.DEF und werden beim Ende dort gespeichert.\n"
    "      --no-blink     Attribut-Bit 7 als heller Hintergrund statt als Blinken\n"
    "      --esc-prefix   Esc und danach ein Buchstabe binnen einer Sekunde ist die\n"
    "                     ALT-Taste (f\u00fcr Terminals, die ALT f\u00fcr ihre Men\u00fcs\n"
    "                     behalten); sonst ist Esc sofort die Esc-Taste\n"
    "      --charset ZEICHENSATZ\n"
    "                     was die Leitungen in diesem Lauf tragen, vor dem, was\n"
    "                     KORVIAN.PRT sagt: cp437, utf-8 oder latin-1\n"
    "      --file-charset ZEICHENSATZ\n"
    "                     worin die Dateien des Stationsordners stehen: cp437 oder\n"
    "                     utf-8 (KORVIAN.DEF bleibt immer cp437)\n"
    "  -h, --help         diese Hilfe\n"
    "  -V, --version      Name und Version\n"
    "\n"
    "Mehr in \"man korvian\".\n";

// getopt_long's answers for the options without a short form: above every character and
// above those of the line options (line_options.cpp).
enum LongOnlyCode : int { kNoBlinkCode = 0x200, kEscPrefixCode };

constexpr option kOptions[] = {
    {"dir", required_argument, nullptr, 'd'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"no-blink", no_argument, nullptr, kNoBlinkCode},
    {"esc-prefix", no_argument, nullptr, kEscPrefixCode},
};
const std::string kShortOptions = std::string(":d:hV") + kLineShortOptions;

// The options of this file, the line options and the charset options, closed as
// getopt_long wants the table.
std::vector<option> OptionTable() {
  std::vector<option> table(std::begin(kOptions), std::end(kOptions));
  const std::vector<option>& lineOptions = LineOptionEntries();
  table.insert(table.end(), lineOptions.begin(), lineOptions.end());
  const std::vector<option>& charsetOptions = CharsetOptionEntries();
  table.insert(table.end(), charsetOptions.begin(), charsetOptions.end());
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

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

// An option that getopt_long accepted, as the user wrote it: its long name when it matched
// one (longIndex), else its letter.
std::string AcceptedOption(const std::vector<option>& table, int longIndex, int code) {
  if (longIndex >= 0) return std::string("--") + table[static_cast<size_t>(longIndex)].name;
  return std::string("-") + static_cast<char>(code);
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
  const std::vector<option> table = OptionTable();
  opterr = 0;
  optind = 0;  // glibc: start afresh, also after an earlier parse
  for (;;) {
    int longIndex = -1;
    const int option = getopt_long(argc, argv, kShortOptions.c_str(), table.data(), &longIndex);
    if (option == -1) break;
    if (IsCharsetOption(option)) {
      std::string error;
      if (!ReadCharsetOption(option, optarg, result.charsets, error)) return UsageError(error);
      continue;
    }
    if (IsLineOption(option)) {
      std::string error;
      if (!ReadLineOption(option, AcceptedOption(table, longIndex, option), optarg,
                          result.lineSettings, error)) {
        return UsageError(error);
      }
      continue;
    }
    switch (option) {
      case 'd':
        result.folder = optarg;
        break;
      case kNoBlinkCode:
        result.noBlink = true;
        break;
      case kEscPrefixCode:
        result.escPrefix = true;
        break;
      case 'h':
        result.action = CommandLine::Action::kHelp;
        break;
      case 'V':
        if (result.action != CommandLine::Action::kHelp)
          result.action = CommandLine::Action::kVersion;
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
      std::fprintf(stderr, "korvian: %s (Hilfe: korvian --help)\n",
                   ShowControls(commandLine.error).c_str());
      return 2;
    case CommandLine::Action::kRun:
      break;
  }
  if (!commandLine.folder.empty() && chdir(commandLine.folder.c_str()) != 0) {
    const std::string problem = FolderProblem(errno);
    std::fprintf(stderr, "korvian: Stationsordner \"%s\": %s\n",
                 ShowControls(commandLine.folder).c_str(), problem.c_str());
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "korvian: braucht ein Terminal als Standardein- und -ausgabe "
                 "(KORVIAN ist ein Vollbildprogramm)\n");
    return 1;
  }
  SetLineSettingsForRun(commandLine.lineSettings);
  if (commandLine.noBlink) ShowBlinkAsBrightBackground();
  if (commandLine.escPrefix) TakeEscapeAsAltPrefix();
  const PortMap map =
      ConnectPortsFromMap(kPortMapFile, kActiveConsolesFile, commandLine.charsets.lines);
  if (!commandLine.line.empty()) {
    const std::string device = commandLine.line;
    const Charset charset = commandLine.charsets.lines.value_or(Charset::kCp437);
    AttachLineToPortInUse(device, [device, charset](int com, std::string& why) {
      return WithCharset(OpenReturningLine(device, why, com), charset);
    });
  }
  SetFileCharset(commandLine.charsets.files.value_or(map.fileCharset));
  return std::nullopt;
}

}  // namespace pc
