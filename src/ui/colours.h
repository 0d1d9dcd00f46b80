#pragma once

#include "console/console.h"

namespace kelvor::ui {

// The sixteen colours of the PC's text screen by their numbers; 0-7 may be backgrounds.
enum class Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kBrightWhite = 15,
};

struct ColourPair {
  Colour foreground;
  Colour background;
};

// The colours of the screens, by what they colour.
// Menu titles and items, typed values, the echo list's lines, the exit screen's reminder.
inline constexpr ColourPair kPlain = {Colour::kCyan, Colour::kBlack};
// Field labels, prompts, the credit line.
inline constexpr ColourPair kText = {Colour::kLightGrey, Colour::kBlack};
inline constexpr ColourPair kHighlightedTitle = {Colour::kBlue, Colour::kCyan};
// The selected item of a drop-down.
inline constexpr ColourPair kSelectedItem = {Colour::kBlue, Colour::kLightGrey};
inline constexpr ColourPair kFrame = {Colour::kLightCyan, Colour::kBlack};
// A title set into a frame's top (" Entering Info ").
inline constexpr ColourPair kFrameTitle = {Colour::kYellow, Colour::kBlue};
inline constexpr ColourPair kRule = {Colour::kBlue, Colour::kBlack};
inline constexpr ColourPair kShade = {Colour::kLightGrey, Colour::kBlack};
// The main screen's title block.
inline constexpr ColourPair kTitleBlock = {Colour::kBlack, Colour::kLightGrey};
// A form field waiting for its value.
inline constexpr ColourPair kInputField = {Colour::kBlue, Colour::kGreen};
// The exit screen's thanks.
inline constexpr ColourPair kThanks = {Colour::kYellow, Colour::kBlack};

inline void SetColour(console::Console& console, ColourPair colours) {
  console.SetColour(static_cast<int>(colours.foreground), static_cast<int>(colours.background));
}

inline void SetForeground(console::Console& console, Colour foreground) {
  console.SetForeground(static_cast<int>(foreground));
}

}  // namespace kelvor::ui
