#include "support/scenario.h"

#include "app/shell/program.h"
#include "console/console.h"
#include "devices/output_files.h"
#include "support/scripted_host.h"

namespace kelvor::test_support {

namespace {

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

}  // namespace kelvor::test_support
