#include "support/shellinabox_server.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "support/command_run.h"
#include "support/cups_server.h"
#include "support/http_request.h"
#include "support/loopback_socket.h"

namespace kelvor::test_support {
namespace {

constexpr char kShellinaboxd[] = "/usr/bin/shellinaboxd";
constexpr char kOptionsEnabled[] = "/etc/shellinabox/options-enabled";

// The words of a NUL-separated list.
std::vector<std::string> Words(const std::string& list) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = list.find('\0', start);
    words.push_back(list.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return words;
}

// The --user-css argument Debian's init script makes of /etc/shellinabox/options-enabled
// (the style sheets a caller may pick from the page's menu: NN+Label.css on, NN_Label.css
// off, one group per NN), or nullopt when there are none.
std::optional<std::string> DebianUserCss() {
  namespace fs = std::filesystem;
  std::map<std::string, std::vector<std::string>> groups;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kOptionsEnabled, error)) {
    const std::string name = entry.path().filename().string();
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits == std::string::npos || name.size() < digits + 5 ||
        name.compare(name.size() - 4, 4, ".css") != 0 ||
        std::string("-_+").find(name[digits]) == std::string::npos) {
      continue;
    }
    const std::string label = name.substr(digits + 1, name.size() - digits - 5);
    const char sign = name[digits] == '+' ? '+' : '-';
    groups[name.substr(0, digits)].push_back(label + ":" + sign + entry.path().string());
  }
  if (groups.empty()) return std::nullopt;
  std::string styles;
  for (auto& [number, options] : groups) {
    std::sort(options.begin(), options.end());
    if (!styles.empty()) styles += ";";
    for (std::size_t i = 0; i < options.size(); ++i) styles += (i > 0 ? "," : "") + options[i];
  }
  return "--user-css=" + styles;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

ShellinaboxDefaults ReadShellinaboxDefaults(const std::string& path) {
  const CommandResult read = RunCommand(
      "/bin/sh", {"-c",
                  ". \"$1\" && eval \"set -- $SHELLINABOX_ARGS\" && "
                  "printf '%s\\0' \"$SHELLINABOX_DAEMON_START\" \"$SHELLINABOX_PORT\" \"$@\"",
                  "sh", path});
  if (read.status != ExitStatus{.exited = true, .code = 0}) {
    throw std::runtime_error("sh cannot read " + path + ": " + read.standard_error);
  }
  std::vector<std::string> words = Words(read.standard_output);
  if (words.size() < 2) throw std::runtime_error(path + " reads as too little");
  ShellinaboxDefaults defaults{words[0], words[1], {}};
  defaults.arguments.assign(words.begin() + 2, words.end());
  return defaults;
}

ShellinaboxServer::ShellinaboxServer(const std::vector<std::string>& arguments,
                                     const Replacements& replacements) {
  int port = 0;
  close(BoundLoopbackSocket(port));
  port_ = port;
  for (std::string argument : arguments) {
    for (const auto& [from, to] : replacements) ReplaceAll(argument, from, to);
    arguments_.push_back(std::move(argument));
  }
  std::vector<std::string> command = {kShellinaboxd, "--port=" + std::to_string(port_),
                                      "--disable-ssl"};
  if (geteuid() == 0) {
    command.push_back("--user=" + std::to_string(geteuid()));
    command.push_back("--group=" + std::to_string(getegid()));
  }
  if (const auto user_css = DebianUserCss()) command.push_back(*user_css);
  command.insert(command.end(), arguments_.begin(), arguments_.end());
  server_.emplace(command, directory_.path() + "/shellinaboxd.log");
  const bool answers = WaitFor([&] {
    if (!server_->Running()) return true;
    try {
      return HttpRequest(port_, "GET", "/", {}, std::chrono::seconds(2)).status == 200;
    } catch (const std::runtime_error&) {
      return false;
    }
  });
  if (!answers || !server_->Running()) {
    throw std::runtime_error("shellinaboxd did not answer on " + url() + "; its log:\n" + Log());
  }
}

ShellinaboxServer::~ShellinaboxServer() = default;

std::string ShellinaboxServer::Log() const {
  return server_ ? server_->Log() : std::string();
}

}  // namespace kelvor::test_support
