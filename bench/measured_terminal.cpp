#include "measured_terminal.h"

#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "terminal/terminfo.h"

#include <term.h>  // last: it defines macros with common names (lines, columns, ...)

namespace kelvor::bench {

terminal::TerminalCapabilities CapabilitiesOf(const std::string& term, bool cp437_locale,
                                              bool colorterm_24_bit) {
  setenv("TERM", term.c_str(), 1);
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool loaded = fd >= 0 && terminal::LoadTerminfo(fd);
  if (fd >= 0) close(fd);
  if (!loaded) throw std::runtime_error("no terminfo entry for " + term);
  terminal::TerminalCapabilities capabilities;
  terminal::ReadTerminfoCapabilities(capabilities);
  terminal::ColourFacts colours{.term = term, .declares_24_bit = colorterm_24_bit};
  terminal::ReadTerminfoColours(colours);
  capabilities.colour_form = terminal::ChooseColourForm(colours);
  del_curterm(cur_term);
  capabilities.linux_console_cursor = term.rfind("linux", 0) == 0;
  capabilities.cp437_glyphs = cp437_locale;
  return capabilities;
}

}  // namespace kelvor::bench
