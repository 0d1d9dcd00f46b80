#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "console/key_strings.h"

// Keys as an xterm sends them (normal cursor-key mode), beside the PC key string the
// program should read for each.
namespace kelvor::test_support {

struct TerminalKey {
  std::string name;
  std::string bytes;   // what the terminal sends
  std::string pc_key;  // what the keyboard poll returns for it
};

inline const std::vector<TerminalKey>& XtermKeys() {
  static const std::vector<TerminalKey> table = {
      {"Up", "\x1b[A", console::keys::kUp},
      {"Down", "\x1b[B", console::keys::kDown},
      {"Right", "\x1b[C", console::keys::kRight},
      {"Left", "\x1b[D", console::keys::kLeft},
      {"Enter", "\r", console::keys::kEnter},
      {"Esc", "\x1b", console::keys::kEsc},
      {"F1", "\x1bOP", console::keys::Extended(console::keys::scan::kF1)},
      {"a", "a", "a"},
      {"Q", "Q", "Q"},
      {"z", "z", "z"},
  };
  return table;
}

inline const TerminalKey& XtermKey(const std::string& name) {
  for (const TerminalKey& key : XtermKeys()) {
    if (key.name == name) return key;
  }
  throw std::invalid_argument("no terminal key named " + name);
}

// "Right Down Left" as key names.
inline std::vector<std::string> KeyNames(const std::string& sequence) {
  std::vector<std::string> names;
  std::string name;
  for (char c : sequence + " ") {
    if (c != ' ') {
      name += c;
    } else if (!name.empty()) {
      names.push_back(name);
      name.clear();
    }
  }
  return names;
}

inline std::vector<std::string> PcKeys(const std::string& sequence) {
  std::vector<std::string> out;
  for (const std::string& name : KeyNames(sequence)) out.push_back(XtermKey(name).pc_key);
  return out;
}

// The bytes a terminal sends for a sequence of key names.
inline std::string TerminalBytes(const std::string& sequence) {
  std::string out;
  for (const std::string& name : KeyNames(sequence)) out += XtermKey(name).bytes;
  return out;
}

}  // namespace kelvor::test_support
