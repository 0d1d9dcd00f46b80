#include "support/headless_browser.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/cups_server.h"
#include "support/http_request.h"
#include "support/loopback_socket.h"

namespace kelvor::test_support {
namespace {

using nlohmann::json;

std::string Program(const char* setting, const char* name) {
  const char* set = std::getenv(setting);
  if (set != nullptr && *set != '\0') return set;
  std::string found = FindOnPath(name);
  if (found.empty()) {
    throw std::runtime_error(std::string(name) +
                             " is not on PATH (scripts/install-deps.sh --test "
                             "installs it; " +
                             setting + " names another)");
  }
  return found;
}

int FreePort() {
  int port = 0;
  close(BoundLoopbackSocket(port));
  return port;
}

// The switches that keep Chromium headless, quiet on the network and out of the user's
// profile; its shared memory in its profile's folder, as a chroot's /dev/shm may be none;
// ChromeDriver talking to it over a pipe, not a DevTools port it reaches as "localhost"
// (which a system without /etc/hosts may not resolve to the port's address).
json ChromiumArguments(const std::string& profile, const HeadlessBrowser::Options& options) {
  json arguments = {"--headless",
                    "--disable-gpu",
                    "--disable-quic",
                    "--no-first-run",
                    "--disable-background-networking",
                    "--disable-component-update",
                    "--disable-sync",
                    "--disable-dev-shm-usage",
                    "--remote-debugging-pipe",
                    "--user-data-dir=" + profile,
                    "--window-size=" + std::to_string(options.window_width) + "," +
                        std::to_string(options.window_height)};
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  return arguments;
}

}  // namespace

HeadlessBrowser::HeadlessBrowser(Options options) {
  const std::string chromium = Program("KELVOR_CHROMIUM", "chromium");
  const std::string chromedriver = Program("KELVOR_CHROMEDRIVER", "chromedriver");
  driver_port_ = FreePort();
  driver_.emplace(std::vector<std::string>{chromedriver, "--port=" + std::to_string(driver_port_)},
                  profile_.path() + "/chromedriver.log");
  const bool ready = WaitFor([&] {
    if (!driver_->Running()) return true;
    try {
      return HttpRequest(driver_port_, "GET", "/status", {}, std::chrono::seconds(2)).status == 200;
    } catch (const std::runtime_error&) {
      return false;
    }
  });
  if (!ready || !driver_->Running()) {
    throw std::runtime_error("chromedriver did not answer; its log:\n" + driver_->Log());
  }
  const json capabilities = {
      {"capabilities",
       {{"alwaysMatch",
         {{"browserName", "chrome"},
          {"goog:chromeOptions",
           {{"binary", chromium},
            {"args", ChromiumArguments(profile_.path() + "/profile", options)}}}}}}}};
  session_ = Command("POST", "/session", capabilities).at("sessionId").get<std::string>();
}

HeadlessBrowser::~HeadlessBrowser() {
  if (!session_.empty()) {
    try {
      Command("DELETE", "", std::nullopt);
    } catch (const std::exception&) {
      // The driver's group is ended below all the same.
    }
  }
}

json HeadlessBrowser::Command(const char* method, const std::string& path,
                              const std::optional<json>& body) {
  const std::string target = session_.empty() ? path : "/session/" + session_ + path;
  const HttpResponse response =
      HttpRequest(driver_port_, method, target, body ? body->dump() : std::string());
  const json answer = json::parse(response.body, nullptr, false);
  if (answer.is_discarded() || !answer.contains("value")) {
    throw std::runtime_error("chromedriver's answer to " + target +
                             " is no WebDriver value: " + response.body.substr(0, 300));
  }
  if (response.status != 200) {
    throw std::runtime_error("chromedriver refused " + target + ": " + answer["value"].dump());
  }
  return answer["value"];
}

void HeadlessBrowser::Open(const std::string& url) {
  Command("POST", "/url", json{{"url", url}});
}

json HeadlessBrowser::Execute(const std::string& script, json arguments) {
  return Command("POST", "/execute/sync", json{{"script", script}, {"args", arguments}});
}

json HeadlessBrowser::ExecuteAsync(const std::string& script, json arguments) {
  return Command("POST", "/execute/async", json{{"script", script}, {"args", arguments}});
}

void HeadlessBrowser::Press(const std::vector<std::string>& keys) {
  json actions = json::array();
  for (const std::string& key : keys) {
    actions.push_back({{"type", "keyDown"}, {"value", key}});
    actions.push_back({{"type", "keyUp"}, {"value", key}});
  }
  Command("POST", "/actions",
          json{{"actions",
                json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", actions}}})}});
}

void HeadlessBrowser::Type(const std::string& text) {
  std::vector<std::string> keys;
  for (const char character : text) keys.emplace_back(1, character);
  Press(keys);
}

std::string HeadlessBrowser::ScreenshotPng() {
  return Command("GET", "/screenshot", std::nullopt).get<std::string>();
}

std::string ReadScript(const std::string& path) {
  std::string text = ReadFileBytes(path);
  if (text.empty()) throw std::runtime_error("cannot read " + path);
  return text;
}

}  // namespace kelvor::test_support
