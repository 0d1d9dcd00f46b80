#include "terminal/colour_form.h"

#include <algorithm>

namespace kelvor::terminal {
namespace {

// Terminals that take SGR 90-97 even where their entry counts 8 colours (TERM=xterm, the
// default of xterm and PuTTY; TERM=screen), by the first word of their name:
// "xterm-256color", "rxvt-unicode", "screen.xterm-256color", "tmux-256color".
constexpr std::array<std::string_view, 16> kBrightCodeFamilies = {
    "xterm", "rxvt", "urxvt", "screen",    "tmux", "putty",  "konsole", "gnome",
    "vte",   "foot", "kitty", "alacritty", "st",   "stterm", "mlterm",  "wezterm",
};

std::string_view FirstWord(std::string_view term) {
  return term.substr(0, term.find_first_of("-."));
}

}  // namespace

bool ColourTermDeclares24Bit(const char* colorterm) {
  if (colorterm == nullptr) return false;
  const std::string_view value = colorterm;
  return value == "truecolor" || value == "24bit";
}

ColourForm ChooseColourForm(const ColourFacts& facts) {
  if (facts.term.starts_with("linux")) return ColourForm::kBoldBrights;
  if (facts.shellinabox) return ColourForm::kIndexedBrights;
  if (facts.declares_24_bit && !facts.keep_palette) return ColourForm::kVgaRgb;
  const bool family = std::find(kBrightCodeFamilies.begin(), kBrightCodeFamilies.end(),
                                FirstWord(facts.term)) != kBrightCodeFamilies.end();
  if (family || facts.colours >= 16) return ColourForm::kBrightCodes;
  return ColourForm::kBoldBrights;
}

}  // namespace kelvor::terminal
