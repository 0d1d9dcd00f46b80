#include <clocale>
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "console/cups_printer.h"
#include "console/program_end.h"
#include "console/terminal.h"
#include "shell/program.h"

int main() {
  std::setlocale(LC_CTYPE, "");
  try {
    kelvor::console::TerminalHost host;
    kelvor::console::CupsPrinter printer;
    kelvor::console::Console console(host, printer);
    const int status = kelvor::shell::RunProgram(console, kelvor::shell::BuiltInProfile());
    host.Finish(console.screen());
    return status;
  } catch (const kelvor::console::TerminalUnavailable& e) {
    std::fprintf(stderr, "kelvor: %s\n", e.what());
  } catch (const kelvor::console::ProgramEnd& end) {
    return end.status;  // the terminal went away while the last screen was shown
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvor: %s\n", e.what());
  }
  return kelvor::console::kExitFailure;
}
