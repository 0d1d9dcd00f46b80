#pragma once

#include <stdexcept>
#include <string>

#include "console/key_strings.h"

namespace kelvor::bench {

// What an xterm sends for the PC keys the session types: the cursor keys in normal mode,
// Enter as CR, a character as itself.
inline std::string XtermBytes(const std::string& pc_key) {
  if (pc_key == console::keys::kUp) return "\x1b[A";
  if (pc_key == console::keys::kDown) return "\x1b[B";
  if (pc_key == console::keys::kRight) return "\x1b[C";
  if (pc_key == console::keys::kLeft) return "\x1b[D";
  if (pc_key.size() == 1) return pc_key;
  throw std::invalid_argument("no xterm bytes for this key");
}

}  // namespace kelvor::bench
