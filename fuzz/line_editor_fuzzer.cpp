// The line editor under any PC key strings, typed one at a time or all typed ahead.
//
// Input: a settings byte (bit 0: InputLine, not LineInput; bit 1: a line end after Enter;
// bit 2: the keys are typed ahead; bit 3: the function-key label line is on; bit 4: the
// standard input is not the keyboard; bit 5: the cursor stands past the end of its row), the
// cursor's row and column, the colour, a prompt length and the prompt, then the keys: a
// byte 1-255 is that character, a 0 and a scan code byte an extended key (a scan code the
// decoder never gives stands for one it does; 0 is Ctrl-Break). Enter is added at the end.
//
// Checked: the editor returns on Enter with at most 255 characters; the screen is never
// written outside 80 x 25 (the screen's cells are range-checked in this build) and the
// cursor stays on it; for LineInput from row 19 or above (no scrolling), the screen shows
// the text returned and nothing else has changed (editor_screen_check.h). Ctrl-C and
// Ctrl-Break end the program: a normal end of the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_strings.h"
#include "console/line_editor.h"
#include "console/program_end.h"
#include "editor_screen_check.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "pc_keys.h"
#include "screen/screen.h"
#include "support/scripted_host.h"

namespace kelvor::fuzz {
namespace {

using screen::kColumns;
using screen::kRows;
using test_support::ScriptedHost;
using test_support::ScriptEnded;
using test_support::Typing;

std::string ReadKey(FuzzBytes& in) {
  const std::uint8_t first = in.Byte();
  if (first != 0) return std::string(1, static_cast<char>(first));
  const std::uint8_t scan = in.Byte();
  if (scan == 0) return console::keys::kCtrlBreak;
  if (IsPcKey(console::keys::Extended(scan))) return console::keys::Extended(scan);
  const auto& codes = ExtendedScanCodes();
  return console::keys::Extended(codes[scan % codes.size()]);
}

// Rows 1-24 filled with cells unlike any the editor writes (the blink bit is set), so that
// every change shows.
void FillTextWindow(screen::Screen& screen) {
  const auto attribute = static_cast<screen::Attribute>(screen.CurrentAttribute() | 0x80);
  for (int row = 1; row <= screen::kTextWindowRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const auto glyph = static_cast<unsigned char>('!' + (row * kColumns + column) % 94);
      screen.At(row, column) = screen::Cell{glyph, attribute};
    }
  }
}

void CheckCursorOnScreen(const screen::Screen& screen) {
  Require(screen.Row() >= 1 && screen.Row() <= kRows && screen.Column() >= 1 &&
              screen.Column() <= kColumns,
          "the cursor stays on the 80 x 25 screen");
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor;
  using namespace kelvor::fuzz;
  FuzzBytes in(data, size);
  const std::uint8_t settings = in.Byte();
  const bool input_line = (settings & 1) != 0;
  const bool line_end_after = (settings & 2) != 0;
  const Typing typing = (settings & 4) != 0 ? Typing::kAllAhead : Typing::kOneKeyPerWait;
  const int row = in.Byte() % screen::kRows + 1;
  const int column = in.Byte() % screen::kColumns + 1;
  const std::uint8_t colour = in.Byte();
  const std::string prompt(in.Take(in.Byte() % 8));

  std::vector<std::string> script;
  while (!in.empty()) script.push_back(ReadKey(in));
  // InputLine asks again after "Redo from start": the second Enter gives it an empty line.
  script.push_back(console::keys::kEnter);
  if (input_line) script.push_back(console::keys::kEnter);

  ScriptedHost host(script, /*stdout_is_screen=*/true, typing);
  host.SetStandardInputIsKeyboard((settings & 16) == 0);
  console::Console console(host);
  screen::Screen& screen = console.screen();
  screen.SetColour(colour & 15, (colour >> 4) & 7);
  FillTextWindow(screen);
  if ((settings & 8) != 0) {
    screen.SetFunctionKeyLine(true);
    screen.DrawFunctionKeyLine();
  }
  if ((settings & 32) != 0) {
    screen.MoveTo(row, screen::kColumns);
    screen.WriteRaw("x");  // the cursor now stands past column 80
  } else {
    screen.MoveTo(row, column);
  }
  const screen::Screen before = screen;
  const int first_row = screen.PastEnd() ? row + 1 : row;
  const int first_column = screen.PastEnd() ? 1 : screen.Column();

  bool ended_by_enter = false;
  try {
    const std::string text = input_line ? console::InputLine(console, prompt)
                                        : console::LineInput(console, line_end_after);
    Require(text.size() <= console::kMaxLineLength, "the text never passes 255 characters");
    ended_by_enter = true;
    if (!input_line && first_row <= 19) {
      CheckEditedLineOnScreen(before, screen, first_row, first_column, text);
    }
  } catch (const console::ProgramEnd&) {
    // Ctrl-C or Ctrl-Break, possibly with the end key answered.
    Require(host.discards() > 0, "only a break ends the program from the editor");
  } catch (const ScriptEnded&) {
    // Only the break's "Hit any key" may wait past the script's last key.
    Require(host.discards() > 0, "the editor ends on Enter");
  }
  if (ended_by_enter) {
    Require(!host.consumed().empty() && host.consumed().back() == console::keys::kEnter,
            "the editor ends on Enter");
  }
  for (const screen::Screen& shown : host.screens_at_waits()) CheckCursorOnScreen(shown);
  CheckCursorOnScreen(screen);
  return 0;
}
