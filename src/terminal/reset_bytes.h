#pragma once

#include <string_view>

namespace kelvor::terminal {

// The bytes that give the terminal back its look: attributes reset, the cursor visible, and
// its default shape where the program set one (DECSCUSR 0, or the Linux console's own form,
// which the cursor's showing follows: see Renderer::AppendShape). Safe to use from a signal
// handler.
constexpr std::string_view ResetBytes(bool shape_set, bool linux_console_cursor) {
  if (!shape_set) return "\x1b[0m\x1b[?25h";
  return linux_console_cursor ? "\x1b[0m\x1b[?0c\x1b[?25h" : "\x1b[0m\x1b[?25h\x1b[0 q";
}

}  // namespace kelvor::terminal
