#pragma once

#include <string>

namespace kelvor::console {

// What a key does in the line editor.
enum class EditorAction {
  kType,  // the key's character is typed into the text
  kEnter,
  kBackspace,
  kDelete,
  kClear,
  kDeleteToEnd,
  kHome,
  kEnd,
  kLeft,
  kRight,
  kWordLeft,
  kWordRight,
  kToggleInsert,
  kTab,
  kToggleFunctionKeyLine,
  kBreak,
  kNothing,  // Ctrl-J: only its effect on the mode
  kIgnore,   // F1 to F12
  kBeep,
};

struct EditorKey {
  EditorAction action;
  bool ends_insert = false;  // the key switches insert mode off
};

// The control characters the editor types into the text as their codes (Ctrl-A, D, O, P, Q,
// S, V to Z), which a file of typed values can therefore hold.
bool IsTypedControl(unsigned char code);

// The line editor's key table, for a PC key string as the keyboard gives it (Ctrl-Break
// included). Every key not in the table beeps.
EditorKey EditorKeyOf(const std::string& key);

}  // namespace kelvor::console
