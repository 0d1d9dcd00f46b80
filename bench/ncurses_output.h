#pragma once

#include <sys/types.h>
#include <cstdio>
#include <string>

#include "screen/screen.h"

typedef struct screen SCREEN;

namespace kelvor::bench {

// ncurses drawing the same screens on an xterm-256color in 16 colours: each frame is written
// into stdscr cell by cell (glyph as a wide character, a colour pair for each PC colour pair,
// blink as A_BLINK, the cursor where the model has it) and then refreshed. Its output goes
// to a temporary file, so every byte it writes is counted. ncurses has one current terminal
// per process: one of these at a time.
class NcursesOutput {
 public:
  NcursesOutput();
  ~NcursesOutput();
  NcursesOutput(const NcursesOutput&) = delete;
  NcursesOutput& operator=(const NcursesOutput&) = delete;

  // The bytes ncurses writes to bring the terminal up to date with the screen.
  std::string Present(const console::Screen& screen);
  // The bytes of endwin, the end of the session.
  std::string Finish();

 private:
  std::string TakeOutput();

  std::FILE* output_ = nullptr;
  std::FILE* input_ = nullptr;
  SCREEN* terminal_ = nullptr;
  off_t taken_ = 0;
  bool ended_ = false;
};

}  // namespace kelvor::bench
