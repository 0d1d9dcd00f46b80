// The terminal host and console of the program, ending in the fatal report.
#include <clocale>
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "console/printer.h"
#include "e2e/probes/fatal_report_run.h"
#include "terminal/terminal.h"

int main() {
  std::setlocale(LC_CTYPE, "");
  try {
    kelvor::terminal::TerminalHost host;
    kelvor::console::Console console(host);
    const int status = kelvor::probes::RunUntilUncaughtError(console);
    host.Finish(console.screen());
    return status;
  } catch (const kelvor::console::ProgramEnd& end) {
    return end.status;  // the terminal went away
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fatal_report_probe: %s\n", e.what());
  }
  return kelvor::console::kExitFailure;
}
