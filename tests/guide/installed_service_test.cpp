#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/typed_keys.h"
#include "support/applicant_values.h"
#include "support/cups_server.h"
#include "support/headless_browser.h"
#include "support/program_on_terminal.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"

// A caller applying once over each way the coordinators' guide switches on, on a machine where
// the packages are installed and the guide's blocks were run (scripts/guide-test.sh runs
// these tests there, not `make test`): the servers the guide started, on their own ports of
// 127.0.0.1, the program they run the installed one, the application in the installed
// intake folder.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFirstScreenBound{30000};

// The installed program's name, as the script gives it (kelvor-tamaracknet).
std::string Program() {
  const char* program = std::getenv("KELVOR_GUIDE_PROGRAM");
  if (program == nullptr) throw std::runtime_error("KELVOR_GUIDE_PROGRAM is not set");
  return program;
}

std::string Intake() {
  return "/var/lib/" + Program() + "/intake";
}

std::set<std::string> Applications() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Intake())) {
    if (entry.path().extension() == ".APP") names.insert(entry.path().filename().string());
  }
  return names;
}

TypedKeys Application() {
  TypedKeys keys = TypedKeys::Named("Enter");
  for (const std::string& value : kSmithValues) {
    keys = keys + TypedKeys::Text(value) + TypedKeys::Named("Enter");
  }
  return keys + TypedKeys::Text("Y") + TypedKeys::Named("Right Right Enter");
}

// One new application in the folder, the account's group's and mode 0640.
::testing::AssertionResult OneMoreApplication(const std::set<std::string>& before) {
  std::set<std::string> added;
  const bool stored = WaitFor(
      [&] {
        added.clear();
        for (const std::string& name : Applications()) {
          if (!before.contains(name)) added.insert(name);
        }
        return !added.empty();
      },
      10s);
  if (!stored || added.size() != 1) {
    return ::testing::AssertionFailure() << added.size() << " new applications in " << Intake();
  }
  struct stat file {};
  struct stat folder {};
  const std::string path = Intake() + "/" + *added.begin();
  if (stat(path.c_str(), &file) != 0 || stat(Intake().c_str(), &folder) != 0) {
    return ::testing::AssertionFailure() << "cannot stat " << path;
  }
  if ((file.st_mode & 07777) != 0640 || file.st_gid != folder.st_gid) {
    return ::testing::AssertionFailure()
           << path << " has mode " << std::oct << (file.st_mode & 07777) << std::dec
           << " and group " << file.st_gid << " (the folder's: " << folder.st_gid << ")";
  }
  return ::testing::AssertionSuccess();
}

// Until the caller's terminal shows the text somewhere.
bool Shows(ProgramOnTerminal& caller, const std::string& text) {
  return caller.WaitFor(
      [&](const VtermScreen& screen) { return ShownText(screen).find(text) != std::string::npos; },
      kFirstScreenBound);
}

// The program's first screen on a caller's terminal: its menu bar's first title.
bool ShowsTheMainScreen(ProgramOnTerminal& caller) {
  return Shows(caller, "Begin");
}

// From the main screen on: the whole application typed, confirmed, and the program left.
void ApplyFromTheMainScreen(ProgramOnTerminal& caller, const std::set<std::string>& before) {
  ASSERT_TRUE(ShowsTheMainScreen(caller)) << caller.session().output();
  caller.Send(Application().Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(OneMoreApplication(before));
  EXPECT_TRUE(caller.session().WaitForExit(20s).has_value()) << "the session did not end";
}

TEST(InstalledServiceTest, ACallerAppliesOverTelnet) {
  const std::set<std::string> before = Applications();
  PtyOptions options;
  options.binary = "/usr/bin/inetutils-telnet";
  options.arguments = {"127.0.0.1", "23"};
  ProgramOnTerminal caller(options);
  ApplyFromTheMainScreen(caller, before);
}

// With the empty password the guide gives the account: OpenSSH's client gets in with none at
// all, or asks and takes Enter alone.
TEST(InstalledServiceTest, ACallerAppliesOverSsh) {
  const std::set<std::string> before = Applications();
  PtyOptions options;
  options.binary = "/usr/bin/ssh";
  options.arguments = {"-F", "/dev/null",
                       "-o", "StrictHostKeyChecking=no",
                       "-o", "UserKnownHostsFile=/dev/null",
                       "-o", "PubkeyAuthentication=no",
                       "-o", "LogLevel=ERROR",
                       "-t", Program() + "@127.0.0.1"};
  ProgramOnTerminal caller(options);
  bool asked = false;
  ASSERT_TRUE(caller.WaitFor(
      [&](const VtermScreen& screen) {
        const std::string shown = ShownText(screen);
        asked = shown.find("password:") != std::string::npos;
        return asked || shown.find("Begin") != std::string::npos;
      },
      kFirstScreenBound))
      << caller.session().output();
  if (asked) caller.Send("\r");
  ApplyFromTheMainScreen(caller, before);
}

// The web service on its port, as the site's web server passes callers on to it.
TEST(InstalledServiceTest, ACallerAppliesInABrowser) {
  const std::set<std::string> before = Applications();
  HeadlessBrowser browser;
  browser.Open("http://127.0.0.1:4200/");
  ASSERT_TRUE(WaitFor(
      [&] {
        return browser
            .Execute(
                "return !!(window.shellinabox && window.shellinabox.terminalWidth) && "
                "document.body.innerText.indexOf('Begin') >= 0")
            .get<bool>();
      },
      kFirstScreenBound))
      << "the page never showed the program";
  std::vector<std::string> keys = {web_keys::kEnter};
  for (const std::string& value : kSmithValues) {
    for (const char c : value) keys.emplace_back(1, c);
    keys.emplace_back(web_keys::kEnter);
  }
  keys.emplace_back("Y");
  browser.Press(keys);
  EXPECT_TRUE(OneMoreApplication(before));
}

}  // namespace
}  // namespace kelvor::test_support
