#include <clocale>
#include <cstdio>
#include <exception>

#include "app/shell/program.h"
#include "console/console.h"
#include "console/program_end.h"
#include "devices/cups_printer.h"
#include "devices/output_files.h"
#include "network/network_profile.h"
#include "terminal/terminal.h"

int main() {
  std::setlocale(LC_CTYPE, "");
  try {
    kelvor::console::TerminalHost host;
    kelvor::console::CupsPrinter printer;
    kelvor::console::OutputFiles files;
    kelvor::console::Console console(host, files, printer);
    const int status = kelvor::shell::RunProgram(console, kelvor::network::BuiltInProfile());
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
