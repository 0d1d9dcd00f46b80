#include "support/online_service_files.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "support/temp_directory.h"

namespace kelvor::test_support {
namespace {

constexpr char kInstalledProgram[] = "/usr/bin/kelvor";
constexpr char kInstalledIntake[] = "/var/lib/kelvor/intake";
constexpr char kInstalledAccount[] = "kelvor";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string WithSetting(std::string text, const OnlineSetting& setting) {
  ReplaceAll(text, kInstalledProgram, setting.program);
  ReplaceAll(text, kInstalledIntake, setting.intake);
  return text;
}

// The value of KEY= in a unit file's section; "" when it has none.
std::string UnitValue(const std::string& unit, const std::string& section, const std::string& key) {
  std::istringstream lines(unit);
  std::string current;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      current = line;
    } else if (current == "[" + section + "]" && line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "";
}

// A command line as systemd splits it: at blanks, a double-quoted word kept whole.
std::vector<std::string> CommandWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
    } else if (line[at] == '"') {
      const std::size_t end = line.find('"', at + 1);
      if (end == std::string::npos) throw std::runtime_error("an unclosed quote in: " + line);
      words.push_back(line.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      const std::size_t end = std::min(line.find(' ', at), line.size());
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return words;
}

}  // namespace

std::string OnlineFile(const std::string& name) {
  const std::string path = std::string(KELVOR_ONLINE_FILES) + "/" + name;
  std::string text = ReadFileBytes(path);
  if (text.empty()) throw std::runtime_error("cannot read " + path);
  return text;
}

TelnetUnits ReadTelnetUnits(const OnlineSetting& setting) {
  const std::string socket = OnlineFile("kelvor-telnet.socket");
  const std::string service = OnlineFile("kelvor-telnet@.service");
  if (UnitValue(socket, "Socket", "Accept") != "yes" ||
      UnitValue(service, "Service", "StandardInput") != "socket") {
    throw std::runtime_error(
        "the telnet units no longer start one service per connection "
        "with the connection as its standard input");
  }
  TelnetUnits units;
  units.listen_stream = UnitValue(socket, "Socket", "ListenStream");
  units.no_delay = UnitValue(socket, "Socket", "NoDelay") == "yes";
  units.command = CommandWords(WithSetting(UnitValue(service, "Service", "ExecStart"), setting));
  if (units.command.empty()) throw std::runtime_error("the telnet service has no ExecStart=");
  return units;
}

std::vector<std::string> WebTerminalArguments() {
  const std::string service = OnlineFile("kelvor-web.service");
  std::vector<std::string> words = CommandWords(UnitValue(service, "Service", "ExecStart"));
  if (words.empty() || words[0] != "/usr/bin/shellinaboxd") {
    throw std::runtime_error("the web service does not run shellinaboxd");
  }
  words.erase(words.begin());
  const auto port = std::find(words.begin(), words.end(), "--port=${PORT}");
  if (port == words.end()) throw std::runtime_error("the web service gives no --port=${PORT}");
  words.erase(port);
  return words;
}

std::string SshdSnippet(const OnlineSetting& setting) {
  std::string snippet = WithSetting(OnlineFile("sshd.conf"), setting);
  const std::string match = std::string("Match User ") + kInstalledAccount + "\n";
  if (snippet.find(match) == std::string::npos) {
    throw std::runtime_error("the sshd snippet has no \"" + match + "\" line");
  }
  ReplaceAll(snippet, match, "Match User " + setting.account + "\n");
  return snippet;
}

}  // namespace kelvor::test_support
