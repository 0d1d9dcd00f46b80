#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/screen.h"

namespace kelvor::console {

struct TerminalCapabilities {
  int colours = 256;                // terminfo "colors": 16 or more gives SGR 90-97 brights
  bool back_colour_erase = true;    // terminfo "bce": erasing paints the current background
  bool cp437_glyphs = false;        // the locale's code set is IBM437: glyphs go out as bytes
  bool linux_console_cursor = false;  // cursor shape by "ESC [ ? n c" instead of DECSCUSR
};

// Keeps what the terminal is known to show and turns the screen model into the fewest
// practical bytes that bring the terminal up to date. Pure: returns bytes, writes nothing.
class Renderer {
 public:
  explicit Renderer(TerminalCapabilities capabilities);

  // The terminal's window size; rows beyond the window are not shown (row 25 needs 25 rows).
  void SetWindowSize(int rows, int columns);
  // The terminal's contents are unknown (after a resize or a notice): the next Present
  // repaints everything.
  void Invalidate();

  // Bytes that make the terminal show the screen: changed cells, the cursor's place,
  // visibility and shape.
  std::string Present(const Screen& screen);
  // Bytes for the end: the screen presented, attributes reset, the cursor visible in its
  // default shape, on a row below everything the program drew, so the shell prompt
  // erases nothing.
  std::string Finish(const Screen& screen);
  // Bytes that clear the terminal and show a notice in place of the screen (window too small).
  std::string Notice(const std::string& utf8_text);

 private:
  // ... private state chosen by the implementation
};

}  // namespace kelvor::console
