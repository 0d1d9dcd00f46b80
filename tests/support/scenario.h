#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/online/application_log.h"
#include "app/online/intake_files.h"
#include "app/online/online_session.h"
#include "console/error_code.h"
#include "console/printer.h"
#include "network/network_profile.h"
#include "screen/screen.h"

namespace kelvor::test_support {

// Scripts of PC key strings, joined with +.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b);
// The key strings of a code page 437 text, one per character.
std::vector<std::string> TextKeys(const std::string& text);
// Enter on Begin, then each value followed by Enter.
std::vector<std::string> FormKeys(const std::vector<std::string>& values);

// What a run of the whole program did with a script of PC key strings.
struct ScenarioOutcome {
  screen::Screen screen;  // as it stood at the end or at the first wait with no key left
  int beeps = 0;
  bool ended = false;           // the program ended (otherwise it was waiting for a key)
  int status = -1;              // the exit status, when it ended
  std::string standard_output;  // what went to a redirected standard output
  std::vector<screen::Screen> screens_at_waits;
};

// program: the program's name as called, which the closing screen may name.
ScenarioOutcome RunScenario(const std::vector<std::string>& keys,
                            const network::NetworkProfile& profile = {},
                            bool stdout_is_screen = true, std::string_view program = "kelvor");

// The same with a printer of the test's (a CUPS printer on a test server, say).
ScenarioOutcome RunScenarioWithPrinter(const std::vector<std::string>& keys,
                                       console::Printer& printer,
                                       const network::NetworkProfile& profile = {});

// What an online session did: the run, and the applications it logged.
struct OnlineOutcome {
  ScenarioOutcome run;
  std::vector<online::LoggedApplication> logged;
  // The idle limit the program waited for keys with, at its last wait.
  std::optional<std::chrono::milliseconds> idle_limit;
  // The error that ended it, with its cause: what the coordinator's log gets.
  std::optional<console::RaisedError> ending_error;
};

// The whole program as an online session taking applications into intake_folder; the session
// ends idle when the script pauses (PauseOf) for idle_limit or longer, and at its time limit
// once the pauses reach it. With door, as a BBS's door for that caller. limits: the intake
// folder's bounds.
OnlineOutcome RunOnlineScenario(const std::vector<std::string>& keys,
                                const std::string& intake_folder,
                                std::chrono::milliseconds idle_limit = std::chrono::minutes(15),
                                const network::NetworkProfile& profile = {},
                                const std::optional<online::DoorCaller>& door = std::nullopt,
                                const online::IntakeLimits& limits = {},
                                std::chrono::milliseconds time_limit = std::chrono::minutes(60));

}  // namespace kelvor::test_support
