#include "support/scenario.h"

#include <fcntl.h>

#include <stdexcept>

#include "app/online/intake_files.h"
#include "app/online/online_session.h"
#include "app/shell/program.h"
#include "console/console.h"
#include "console/key_strings.h"
#include "devices/output_files.h"
#include "support/scripted_host.h"

namespace kelvor::test_support {

namespace {

// The log of a test: every line kept.
class RecordedLog final : public online::ApplicationLog {
 public:
  void Record(const online::LoggedApplication& application) override {
    logged.push_back(application);
  }
  std::vector<online::LoggedApplication> logged;
};

ScenarioOutcome Run(const std::vector<std::string>& keys, const network::NetworkProfile& profile,
                    bool stdout_is_screen, console::Printer* printer,
                    std::string_view program = "kelvor") {
  ScriptedHost host(keys, stdout_is_screen);
  console::NoPrinter no_printer;
  devices::OutputFiles files;
  console::Console console(host, files, printer != nullptr ? *printer : no_printer);
  ScenarioOutcome outcome;
  try {
    outcome.status = shell::RunProgram(console, profile, program);
    outcome.ended = true;
  } catch (const ScriptEnded&) {
  }
  outcome.screen = console.screen();
  outcome.beeps = host.beeps();
  outcome.standard_output = host.standard_output();
  outcome.screens_at_waits = host.screens_at_waits();
  return outcome;
}

}  // namespace

OnlineOutcome RunOnlineScenario(const std::vector<std::string>& keys,
                                const std::string& intake_folder,
                                std::chrono::milliseconds idle_limit,
                                const network::NetworkProfile& profile,
                                const std::optional<online::DoorCaller>& door,
                                const online::IntakeLimits& limits,
                                std::chrono::milliseconds time_limit) {
  ScriptedHost host(keys);
  online::IntakeFiles files(intake_folder, limits);
  RecordedLog log;
  console::NoPrinter no_printer;
  console::Console console(host, files, no_printer);
  online::OnlineSession session{
      .files = files, .log = log, .idle_limit = idle_limit, .time_limit = time_limit, .door = door};
  OnlineOutcome outcome;
  try {
    outcome.run.status = shell::RunProgram(console, profile, "kelvor", &session);
    outcome.run.ended = true;
  } catch (const ScriptEnded&) {
  }
  outcome.run.screen = console.screen();
  outcome.run.beeps = host.beeps();
  outcome.run.standard_output = host.standard_output();
  outcome.run.screens_at_waits = host.screens_at_waits();
  outcome.logged = std::move(log.logged);
  outcome.ending_error = console.EndingError();
  outcome.idle_limit = host.idle_limit();
  return outcome;
}

ScenarioOutcome RunScenario(const std::vector<std::string>& keys,
                            const network::NetworkProfile& profile, bool stdout_is_screen,
                            std::string_view program) {
  return Run(keys, profile, stdout_is_screen, nullptr, program);
}

ScenarioOutcome RunScenarioWithPrinter(const std::vector<std::string>& keys,
                                       console::Printer& printer,
                                       const network::NetworkProfile& profile) {
  return Run(keys, profile, true, &printer);
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> TextKeys(const std::string& text) {
  std::vector<std::string> keys;
  for (const char c : text) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> FormKeys(const std::vector<std::string>& values) {
  std::vector<std::string> keys = {console::keys::kEnter};
  for (const std::string& value : values) {
    keys = keys + TextKeys(value) + std::vector<std::string>{console::keys::kEnter};
  }
  return keys;
}

}  // namespace kelvor::test_support
