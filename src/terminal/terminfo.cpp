#include "terminal/terminfo.h"

#include <algorithm>
#include <string_view>

#include "console/key_strings.h"
#include "terminal/function_keys.h"

#include <term.h>  // last: it defines macros with common names (lines, columns, ...)

namespace kelvor::terminal {
namespace {

using console::keys::Extended;
namespace scan = console::keys::scan;

using Modifier = FunctionKeyModifier;

// The capability's string; "" when the entry lacks it or cancels it (tigetstr gives
// (char*)-1 for a name that is no string capability, null for one not set).
std::string Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (char*)-1 is terminfo's mark, never read through.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// The string without terminfo's padding ($<5>, $<2*/>): delays for tputs, not bytes the
// terminal reads.
std::string WithoutPadding(std::string text) {
  for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

// A parameterized capability with its parameters put in; "" for none.
std::string Expanded(const std::string& capability, long first, long second = 0) {
  if (capability.empty()) return {};
  const char* expanded = tiparm(capability.c_str(), first, second);
  return expanded != nullptr ? WithoutPadding(expanded) : std::string();
}

// Whether the text is one SGR sequence: CSI, parameters of digits and semicolons, m.
bool IsSgr(std::string_view text) {
  if (!text.starts_with("\x1b[") || !text.ends_with('m')) return false;
  const std::string_view parameters = text.substr(2, text.size() - 3);
  return parameters.find_first_not_of("0123456789;") == std::string_view::npos;
}

// Whether the text holds an SGR that resets the attributes: its first parameter empty or 0.
bool HoldsAnsiReset(std::string_view text) {
  for (std::size_t at = text.find("\x1b["); at != std::string_view::npos;
       at = text.find("\x1b[", at + 1)) {
    const std::size_t end = text.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos || text[end] != 'm') continue;
    const std::string_view first = text.substr(at + 2, end - at - 2);
    const std::string_view first_parameter = first.substr(0, first.find(';'));
    if (first_parameter.empty() || first_parameter == "0") return true;
  }
  return false;
}

}  // namespace

bool LoadTerminfo(int fd) {
  int error = 0;
  return setupterm(nullptr, fd, &error) == 0;
}

bool TerminfoCanPlaceCursor() {
  return !Capability("cup").empty();
}

bool TerminfoSpeaksAnsi() {
  const std::string cup = Capability("cup");
  const std::string moved = Expanded(cup, 4, 9);
  if (moved != "\x1b[5;10H" && moved != "\x1b[5;10f") return false;
  if (WithoutPadding(Capability("el")) != "\x1b[K") return false;
  if (!HoldsAnsiReset(Capability("sgr0"))) return false;
  const int colours = tigetnum(const_cast<char*>("colors"));
  for (const char* name : {"setaf", "setab"}) {
    const std::string colour = Capability(name);
    if (colour.empty()) continue;
    for (int n = 0; n < std::min(colours > 0 ? colours : 8, 16); ++n) {
      if (!IsSgr(Expanded(colour, n))) return false;
    }
  }
  return true;
}

void ReadTerminfoColours(ColourFacts& facts) {
  const int colours = tigetnum(const_cast<char*>("colors"));
  facts.colours = colours > 0 ? colours : 8;
  // ncurses' RGB (a flag, or a number or string giving the bits per colour) and tmux's Tc.
  const auto given = [](const char* name) {
    return tigetflag(const_cast<char*>(name)) > 0 || tigetnum(const_cast<char*>(name)) > 0 ||
           !Capability(name).empty();
  };
  facts.declares_24_bit = facts.declares_24_bit || given("RGB") || given("Tc");
}

void ReadTerminfoCapabilities(TerminalCapabilities& capabilities) {
  capabilities.back_colour_erase = tigetflag(const_cast<char*>("bce")) > 0;
  capabilities.erase_characters = !Capability("ech").empty();
}

std::vector<std::pair<std::string, std::string>> TerminfoKeys() {
  std::vector<std::pair<std::string, std::string>> found;
  const auto add = [&found](const std::string& name, const std::string& key) {
    std::string sequence = Capability(name.c_str());
    // One byte is left to the decoder's own rules: terminfo's kbs is often wrong, and a
    // one-byte string would redefine Backspace, Tab or Esc.
    if (sequence.size() >= 2) found.emplace_back(std::move(sequence), key);
  };
  add("kcuu1", Extended(scan::kUp));
  add("kcud1", Extended(scan::kDown));
  add("kcub1", Extended(scan::kLeft));
  add("kcuf1", Extended(scan::kRight));
  add("khome", Extended(scan::kHome));
  add("kend", Extended(scan::kEnd));
  add("kich1", Extended(scan::kIns));
  add("kdch1", Extended(scan::kDel));
  add("kpp", Extended(scan::kPgUp));
  add("knp", Extended(scan::kPgDn));
  add("kcbt", Extended(scan::kShiftTab));
  for (int n = 1; n <= 12; ++n) add("kf" + std::to_string(n), FunctionKeyString(n));
  // Numbers above 12. Most terminals (xterm and its kin, tmux) follow ncurses: kf13-kf24
  // are Shift-F1-F12, kf25-kf36 Ctrl-F1-F12, kf49-kf60 Alt-F1-F12. Where kf13 is the
  // VT220's F13 (Linux console, rxvt, vt220), Shift adds ten instead: kf13-kf22 are
  // Shift-F3-F12 (Shift-F1 and Shift-F2 send F11 and F12), and the numbers above are
  // the terminal's own (rxvt's Ctrl keys), left to the decoder's built-in forms.
  if (Capability("kf13") == "\x1b[25~") {
    for (int n = 3; n <= 12; ++n)
      add("kf" + std::to_string(n + 10), FunctionKeyString(n, Modifier::kShift));
  } else {
    for (int n = 1; n <= 12; ++n) {
      add("kf" + std::to_string(n + 12), FunctionKeyString(n, Modifier::kShift));
      add("kf" + std::to_string(n + 24), FunctionKeyString(n, Modifier::kCtrl));
      add("kf" + std::to_string(n + 48), FunctionKeyString(n, Modifier::kAlt));
    }
  }
  add("kLFT5", Extended(scan::kCtrlLeft));
  add("kRIT5", Extended(scan::kCtrlRight));
  add("kHOM5", Extended(scan::kCtrlHome));
  add("kEND5", Extended(scan::kCtrlEnd));
  add("kPRV5", Extended(scan::kCtrlPgUp));
  add("kNXT5", Extended(scan::kCtrlPgDn));
  // Keys the keyboard poll drops.
  for (const char* name : {"kUP5", "kDN5", "kIC5", "kDC5", "kb2"}) add(name, "");
  return found;
}

}  // namespace kelvor::terminal
