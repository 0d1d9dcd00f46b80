#pragma once

#include <sys/types.h>
#include <cstdio>
#include <map>
#include <string>

#include "glyph_floors.h"
#include "screen/screen.h"

typedef struct screen SCREEN;

namespace kelvor::bench {

// ncurses drawing the same screens on a terminal of the given terminfo entry, in the locale
// the process has set: each frame is written into stdscr cell by cell (glyph as a wide
// character, a colour pair for each PC colour pair, blink as A_BLINK, the cursor where the
// model has it) and then refreshed. The bright foregrounds are colours 8-15, or on an
// 8-colour terminal A_BOLD with colours 0-7, or on a direct-colour entry (terminfo's RGB)
// every colour is the PC's own VGA colour as 0xRRGGBB; a pair is made when a frame first
// needs it. Its
// output goes to a temporary file, so every byte it writes is counted. ncurses has one
// current terminal per process: one of these at a time.
class NcursesOutput {
 public:
  NcursesOutput(const std::string& term, WireFormat format);
  ~NcursesOutput();
  NcursesOutput(const NcursesOutput&) = delete;
  NcursesOutput& operator=(const NcursesOutput&) = delete;

  // The bytes ncurses writes to bring the terminal up to date with the screen.
  std::string Present(const screen::Screen& screen);
  // The bytes of endwin, the end of the session.
  std::string Finish();

 private:
  std::string TakeOutput();
  // The pair for the PC colours (foreground 0-15 or 0-7, background 0-7), made when first
  // asked for.
  short PairFor(int foreground, int background);

  WireFormat format_;
  std::map<int, short> pairs_;

  std::FILE* output_ = nullptr;
  std::FILE* input_ = nullptr;
  SCREEN* terminal_ = nullptr;
  off_t taken_ = 0;
  bool ended_ = false;
};

}  // namespace kelvor::bench
