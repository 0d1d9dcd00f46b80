#pragma once

#include <array>
#include <string_view>

namespace kelvor::terminal {

// How the renderer tells the terminal a colour.
enum class ColourForm {
  // SGR 30-37 and 40-47, a bright foreground as bold with 30-37: the one way to a bright
  // colour on the Linux console, vt100-like and plain ANSI terminals.
  kBoldBrights,
  // The bright foregrounds as SGR 90-97, which xterm and its kin, screen and tmux take
  // (they draw bold in a heavier font: bold is no colour there).
  kBrightCodes,
  // The bright foregrounds as the 256-colour indexes 8-15 (SGR 38;5;n): shellinabox's
  // emulator reads neither 90-97 nor bold as a colour alone (bold is its heavier font too),
  // but takes these as the palette's bright colours.
  kIndexedBrights,
  // The PC's exact colours as 24-bit SGR (38;2;r;g;b and 48;2;r;g;b), for a terminal that
  // declares 24-bit colour: themed palettes (Breeze, foot's) leave the PC's pairs unreadable.
  kVgaRgb,
};

// What decides the colour form: the terminal's name and its terminfo entry, and what the
// environment says of it.
struct ColourFacts {
  std::string_view term;         // $TERM
  int colours = 8;               // terminfo's "colors"; 8 for a terminal it does not know
  bool declares_24_bit = false;  // COLORTERM=truecolor or 24bit, terminfo's RGB or Tc
  bool shellinabox = false;      // SHELLINABOX_URL: its emulator says xterm but is none
  bool keep_palette = false;     // the user asked for the terminal's own colours
};

// Whether a COLORTERM value declares 24-bit colour ("truecolor", "24bit"); null for none.
bool ColourTermDeclares24Bit(const char* colorterm);

// The colour form for a terminal. The Linux console keeps bold whatever it declares, and
// shellinabox (which takes no 24-bit colour) the indexed brights; 24-bit colour where declared
// (unless the terminal's palette is to be kept); SGR 90-97 for xterm's family by name and any
// entry of 16 colours or more; bold everywhere else.
ColourForm ChooseColourForm(const ColourFacts& facts);

// An RGB colour.
struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The PC's VGA text palette in the terminal's numbering (0 black, 1 red, 2 green, 3 brown,
// 4 blue, 5 magenta, 6 cyan, 7 grey; 8-15 their bright forms).
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0},
    {170, 0, 0},
    {0, 170, 0},
    {170, 85, 0},
    {0, 0, 170},
    {170, 0, 170},
    {0, 170, 170},
    {170, 170, 170},
    {85, 85, 85},
    {255, 85, 85},
    {85, 255, 85},
    {255, 255, 85},
    {85, 85, 255},
    {255, 85, 255},
    {85, 255, 255},
    {255, 255, 255},
}};

}  // namespace kelvor::terminal
