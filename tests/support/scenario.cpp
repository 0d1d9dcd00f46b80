#include "support/scenario.h"

#include "console/console.h"
#include "shell/program.h"
#include "support/scripted_host.h"

namespace kelvor::testing {

ScenarioOutcome RunScenario(const std::vector<std::string>& keys,
                            const shell::NetworkProfile& profile, bool stdout_is_screen) {
  ScriptedHost host(keys, stdout_is_screen);
  console::Console console(host);
  ScenarioOutcome outcome;
  try {
    outcome.status = shell::RunProgram(console, profile);
    outcome.ended = true;
  } catch (const ScriptEnded&) {
  }
  outcome.screen = console.screen();
  outcome.beeps = host.beeps();
  outcome.standard_output = host.standard_output();
  outcome.screens_at_waits = host.screens_at_waits();
  return outcome;
}

}  // namespace kelvor::testing
