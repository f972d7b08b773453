// The port map: parsing KORVIAN.PRT, the line kinds the platform opens itself, the
// registered ones, and the lazy openers on the cards.
#include "platform/port_map.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/ascii_case.h"
#include "platform/host_message.h"
#include "platform/lines/charset_line.h"
#include "platform/lines/loop_line.h"
#include "platform/lines/tty_line.h"
#include "platform/machine.h"
#include "platform/returning_line.h"
#include "platform/tcp_line.h"

namespace pc {

namespace {

constexpr int kPorts = 4;
constexpr const char* kFilesWord = "FILES";

std::map<std::string, LineFactory>& Factories() {
  static std::map<std::string, LineFactory> factories;
  return factories;
}

// The registered kind a device text names: "sim" or "sim:..." for a factory "sim".
LineFactory FactoryFor(const std::string& device) {
  for (const auto& [name, factory] : Factories()) {
    if (device == name || device.rfind(name + ":", 0) == 0) return factory;
  }
  return nullptr;
}

std::string ReadWholeFile(const char* fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// "COM1".."COM4", any case; 0 for anything else.
int PortNumber(const std::string& word) {
  if (word.size() != 4) return 0;
  if (!SameIgnoringCase(word.substr(0, 3), "COM") || word[3] < '1' || word[3] > '0' + kPorts) {
    return 0;
  }
  return word[3] - '0';
}

// "FILES CHARSET" (its words come where a port's line has the line and its set): empty when
// it gives the station files' set, otherwise what is wrong. filesLine: the number of an
// earlier FILES line, or 0.
std::string FilesLineProblem(const std::string& charsetWord, const std::string& extra,
                             int filesLine, Charset& fileCharset) {
  if (filesLine != 0) {
    return std::string(kFilesWord) + " steht schon in Zeile " + std::to_string(filesLine);
  }
  if (charsetWord.empty()) return std::string("nach ") + kFilesWord + " fehlt der Zeichensatz";
  if (!extra.empty()) return "nach \"" + charsetWord + "\" steht noch \"" + extra + "\"";
  return FileCharsetProblem(charsetWord, fileCharset);
}

}  // namespace

PortMap ParsePortMap(const std::string& contents) {
  PortMap map;
  int firstLine[kPorts] = {};
  int filesLine = 0;
  std::istringstream in(contents);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    size_t comment = text.find('#');
    if (comment != std::string::npos) text.erase(comment);
    std::istringstream words(text);
    std::string portWord, device, charsetWord, extra;
    if (!(words >> portWord)) continue;
    words >> device >> charsetWord >> extra;
    std::string where = "Zeile " + std::to_string(number) + ": ";
    if (SameIgnoringCase(portWord, kFilesWord)) {
      const std::string problem = FilesLineProblem(device, charsetWord, filesLine, map.fileCharset);
      if (filesLine == 0) filesLine = number;
      if (!problem.empty()) map.errors.push_back(where + problem);
      continue;
    }
    int com = PortNumber(portWord);
    if (com == 0) {
      map.errors.push_back(where + "\"" + portWord + "\" ist kein Port (COM1 bis COM4)");
      continue;
    }
    if (firstLine[com - 1] != 0) {
      map.errors.push_back(where + portWord + " steht schon in Zeile " +
                           std::to_string(firstLine[com - 1]));
      continue;
    }
    firstLine[com - 1] = number;
    map.named[com - 1] = true;
    std::string problem;
    if (device.empty()) {
      problem = "nach " + portWord + " fehlt die Leitung";
    } else if (!extra.empty()) {
      problem = "nach \"" + charsetWord + "\" steht noch \"" + extra + "\"";
    } else {
      problem = DeviceProblem(device);
    }
    if (problem.empty() && !charsetWord.empty()) {
      problem = LineCharsetProblem(charsetWord, map.charsets[com - 1]);
    }
    if (problem.empty()) {
      map.devices[com - 1] = device;
    } else {
      map.devices[com - 1].clear();  // a faulty line leaves its port without a card
      map.errors.push_back(where + problem);
    }
  }
  return map;
}

std::string DeviceProblem(const std::string& device) {
  if (device == "loop" || device[0] == '/' || FactoryFor(device)) return {};
  for (const char* scheme : {"tcp:", "rfc2217:"}) {
    if (device.rfind(scheme, 0) == 0) {
      std::string host;
      uint16_t port = 0;
      if (!ParseHostPort(device.substr(std::string(scheme).size()), host, port)) {
        return "\"" + device + "\": nach \"" + scheme + "\" wird HOST:PORT erwartet";
      }
      return {};
    }
  }
  return "unbekannte Leitung \"" + device +
         "\" (erlaubt: Ger\u00e4tepfad, loop, sim, tcp:HOST:PORT, rfc2217:HOST:PORT, "
         "kiss:tcp:HOST[:PORT], kiss:GER\u00c4T[,BAUD])";
}

bool IsHostConsole(const std::string& device, const std::string& activeConsoles) {
  const std::string name = device.substr(device.rfind('/') + 1);
  std::istringstream words(activeConsoles);
  std::string console;
  while (words >> console) {
    if (console == name) return true;
  }
  return false;
}

void RegisterLineFactory(const std::string& name, LineFactory factory) {
  Factories()[name] = factory;
}

std::unique_ptr<Line> OpenLine(const std::string& device, std::string& why, int com) {
  if (device.empty()) {
    why = "keine Leitung angegeben";
    return nullptr;
  }
  if (device == "loop") return std::make_unique<LoopLine>();
  if (device.rfind("tcp:", 0) == 0) return TcpLine::Open(device.substr(4), false, why);
  if (device.rfind("rfc2217:", 0) == 0) return TcpLine::Open(device.substr(8), true, why);
  if (LineFactory factory = FactoryFor(device)) return factory(device, why, com);
  if (device[0] != '/') {
    why = DeviceProblem(device);
    return nullptr;
  }
  std::unique_ptr<TtyLine> line = TtyLine::Open(device, why);
  if (line) line->RestDuringStreams();
  return line;
}

PortMap ConnectPortsFromMap(const char* fileName, const char* consolesFile,
                            std::optional<Charset> lineCharset) {
  const PortMap map = ParsePortMap(ReadWholeFile(fileName));
  for (const std::string& error : map.errors) {
    PrintHostMessage(std::string(fileName) + ", " + error);
  }
  const std::string consoles = ReadWholeFile(consolesFile);
  for (int com = 1; com <= kPorts; ++com) {
    const std::string device = map.devices[com - 1];
    std::string reason;
    if (device.empty()) {
      reason = std::string("fehlerhafte Angabe in ") + fileName;
    } else if (!map.named[com - 1] && IsHostConsole(device, consoles)) {
      reason = "das Ger\u00e4t ist die Konsole des Rechners und wird nur auf eine Zeile in " +
               std::string(fileName) + " oder die Leitung auf der Befehlszeile hin ge\u00f6ffnet";
    }
    if (!reason.empty()) {
      // The port stays without a card; the opener only says why, should the program ask.
      AttachLineOpener(com, device, [reason](std::string& why) -> std::unique_ptr<Line> {
        why = reason;
        return nullptr;
      });
    } else {
      const Charset charset = lineCharset.value_or(map.charsets[com - 1]);
      AttachLineOpener(com, device, [device, com, charset](std::string& why) {
        return WithCharset(OpenReturningLine(device, why, com), charset);
      });
    }
  }
  return map;
}

}  // namespace pc
