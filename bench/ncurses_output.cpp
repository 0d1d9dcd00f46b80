#include "ncurses_output.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <ncursesw/curses.h>

#include "screen/cp437.h"
#include "terminal/colour_form.h"

namespace kelvor::bench {
namespace {

// ncurses numbers colours as the terminal does (red 1, blue 4); the PC has blue 1, red 4.
constexpr std::array<short, 8> kCursesColourOfPc = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                    COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                    COLOR_YELLOW, COLOR_WHITE};

int CursesColour(int pc_colour, bool vga_rgb) {
  const int colour = kCursesColourOfPc[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0);
  if (!vga_rgb) return colour;
  const terminal::Rgb& rgb = terminal::kVgaPalette[static_cast<std::size_t>(colour)];
  return rgb.red << 16 | rgb.green << 8 | rgb.blue;
}

}  // namespace

NcursesOutput::NcursesOutput(const std::string& term, WireFormat format) : format_(format) {
  output_ = std::tmpfile();
  input_ = std::fopen("/dev/null", "r");
  if (output_ == nullptr || input_ == nullptr) throw std::runtime_error("no file for ncurses");
  // The size comes from here, not from a window; the environment is where ncurses takes it
  // when the terminfo entry has none (linux has none).
  setenv("LINES", std::to_string(screen::kRows).c_str(), 1);
  setenv("COLUMNS", std::to_string(screen::kColumns).c_str(), 1);
  use_env(TRUE);
  terminal_ = newterm(term.c_str(), output_, input_);
  if (terminal_ == nullptr) throw std::runtime_error("ncurses knows no " + term);
  set_term(terminal_);
  if (resizeterm(screen::kRows, screen::kColumns) != OK) {
    throw std::runtime_error("ncurses cannot take a 25 x 80 screen");
  }
  start_color();
}

short NcursesOutput::PairFor(int foreground, int background) {
  const int key = foreground + 16 * background;
  if (const auto found = pairs_.find(key); found != pairs_.end()) return found->second;
  const auto pair = static_cast<short>(pairs_.size() + 1);
  if (pair >= COLOR_PAIRS || init_extended_pair(pair, CursesColour(foreground, format_.vga_rgb),
                                                CursesColour(background, format_.vga_rgb)) != OK) {
    throw std::runtime_error("ncurses has no colour pair left");
  }
  pairs_.emplace(key, pair);
  return pair;
}

NcursesOutput::~NcursesOutput() {
  if (!ended_) endwin();
  if (terminal_ != nullptr) delscreen(terminal_);
  if (input_ != nullptr) std::fclose(input_);
  if (output_ != nullptr) std::fclose(output_);
}

std::string NcursesOutput::Present(const screen::Screen& screen) {
  for (int row = 1; row <= screen::kRows; ++row) {
    for (int column = 1; column <= screen::kColumns; ++column) {
      const screen::Cell& cell = screen.At(row, column);
      const wchar_t glyph[] = {
          static_cast<wchar_t>(cell.glyph == 0 ? U' ' : screen::cp437::ToUnicode(cell.glyph)),
          L'\0'};
      const int foreground = screen::ForegroundOf(cell.attribute);
      const bool bold = format_.brights_as_bold && foreground >= 8;
      attr_t attributes = screen::BlinksIn(cell.attribute) ? A_BLINK : A_NORMAL;
      if (bold) attributes |= A_BOLD;
      cchar_t wide{};
      setcchar(&wide, glyph, attributes,
               PairFor(bold ? foreground & 7 : foreground, screen::BackgroundOf(cell.attribute)),
               nullptr);
      // The bottom right cell is stored although the cursor cannot move on past it (ERR).
      mvwadd_wch(stdscr, row - 1, column - 1, &wide);
    }
  }
  if (screen.CursorVisible()) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, std::min(screen.Row(), screen::kRows) - 1, screen.Column() - 1);
    curs_set(1);
  } else {
    leaveok(stdscr, TRUE);
    curs_set(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
  return TakeOutput();
}

std::string NcursesOutput::Finish() {
  endwin();
  ended_ = true;
  return TakeOutput();
}

// Read by position, so the file offset ncurses writes at is left alone.
std::string NcursesOutput::TakeOutput() {
  std::fflush(output_);
  struct stat status {};
  if (fstat(fileno(output_), &status) != 0) throw std::runtime_error("cannot stat ncurses' file");
  std::string bytes(static_cast<std::size_t>(status.st_size - taken_), '\0');
  if (pread(fileno(output_), bytes.data(), bytes.size(), taken_) !=
      static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot read back what ncurses wrote");
  }
  taken_ = status.st_size;
  return bytes;
}

}  // namespace kelvor::bench
