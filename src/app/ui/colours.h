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
  kWhite = 7,
  kGrey = 8,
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
inline constexpr ColourPair kPlain = {Colour::kCyan, Colour::kBlack};  // titles, items, values
inline constexpr ColourPair kText = {Colour::kWhite, Colour::kBlack};  // labels, prompts, credits
inline constexpr ColourPair kHighlightedTitle = {Colour::kBlue, Colour::kCyan};
inline constexpr ColourPair kSelectedItem = {Colour::kBlue, Colour::kWhite};  // in a drop-down
inline constexpr ColourPair kFrame = {Colour::kLightCyan, Colour::kBlack};
inline constexpr ColourPair kFrameTitle = {Colour::kYellow, Colour::kBlue};
inline constexpr ColourPair kRule = {Colour::kBlue, Colour::kBlack};
inline constexpr ColourPair kShade = {Colour::kWhite, Colour::kBlack};
inline constexpr ColourPair kTitleBlock = {Colour::kBlack, Colour::kWhite};
inline constexpr ColourPair kInputField = {Colour::kBlue, Colour::kGreen};
inline constexpr ColourPair kThanks = {Colour::kYellow, Colour::kBlack};

inline void SetColour(console::Console& console, ColourPair colours) {
  console.SetColour(static_cast<int>(colours.foreground), static_cast<int>(colours.background));
}

inline void SetForeground(console::Console& console, Colour foreground) {
  console.SetForeground(static_cast<int>(foreground));
}

}  // namespace kelvor::ui
