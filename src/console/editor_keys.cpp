#include "console/editor_keys.h"

#include "console/key_strings.h"

namespace kelvor::console {

bool IsTypedControl(unsigned char code) {
  switch (code) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return true;
    default:
      return false;
  }
}

namespace {

using Action = EditorAction;

EditorKey ControlKey(unsigned char code) {
  switch (code) {
    case '\r':
      return {Action::kEnter, true};
    case '\b':
      return {Action::kBackspace};
    case 0x1B:  // Esc
    case 0x15:  // Ctrl-U
      return {Action::kClear, true};
    case 0x05:  // Ctrl-E
      return {Action::kDeleteToEnd, true};
    case 0x0B:  // Ctrl-K: Home, but the mode stays
      return {Action::kHome};
    case 0x0E:  // Ctrl-N: End, but the mode stays
      return {Action::kEnd};
    case 0x1D:  // Ctrl-]
      return {Action::kLeft, true};
    case 0x1C:  // Ctrl-backslash
      return {Action::kRight, true};
    case 0x02:  // Ctrl-B
      return {Action::kWordLeft, true};
    case 0x06:  // Ctrl-F
      return {Action::kWordRight, true};
    case 0x12:  // Ctrl-R
      return {Action::kToggleInsert};
    case '\t':
      return {Action::kTab};
    case 0x14:  // Ctrl-T
      return {Action::kToggleFunctionKeyLine};
    case 0x03:  // Ctrl-C
      return {Action::kBreak};
    case '\n':  // Ctrl-J
      return {Action::kNothing, true};
    default:  // Ctrl-G, Ctrl-L, Ctrl-6, Ctrl-minus
      return {Action::kBeep};
  }
}

EditorKey ExtendedKey(unsigned char scan_code) {
  using namespace keys::scan;
  switch (scan_code) {
    case 0x00:  // Ctrl-Break
      return {Action::kBreak};
    case kHome:
      return {Action::kHome, true};
    case kEnd:
      return {Action::kEnd, true};
    case kLeft:
      return {Action::kLeft, true};
    case kRight:
      return {Action::kRight, true};
    case kCtrlLeft:
      return {Action::kWordLeft, true};
    case kCtrlRight:
      return {Action::kWordRight, true};
    case kCtrlEnd:
      return {Action::kDeleteToEnd, true};
    case kIns:
      return {Action::kToggleInsert};
    case kDel:
      return {Action::kDelete};
    case kF11:
    case kF12:
      return {Action::kIgnore};
    default:
      if (scan_code >= kF1 && scan_code < kF1 + 10) return {Action::kIgnore};
      return {Action::kBeep};  // every other extended key, keys::kUnmappable included
  }
}

}  // namespace

EditorKey EditorKeyOf(const std::string& key) {
  if (key.size() == 1) {
    const auto code = static_cast<unsigned char>(key[0]);
    // Printable characters, code page 437's upper half and Ctrl-Backspace (127) are typed.
    if (code >= ' ' || IsTypedControl(code)) return {Action::kType};
    return ControlKey(code);
  }
  if (key.size() == 2 && key[0] == '\0') return ExtendedKey(static_cast<unsigned char>(key[1]));
  return {Action::kBeep};
}

}  // namespace kelvor::console
