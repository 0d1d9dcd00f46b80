#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/key_strings.h"
#include "terminal/function_keys.h"

// The key forms the decoder reads, as data: which PC key each sequence form names, and which
// PC key code each key has with each modifier. The grammar that cuts sequences out of the
// bytes stays in key_decoder.cpp; everything it then looks up is here.
namespace kelvor::terminal::key_forms {

// Modifier bits as xterm's modifier parameter carries them (the parameter minus 1).
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;

// The PC keys that sequences name.
enum class Base {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kIns,
  kDel,
  kPgUp,
  kPgDn,
  kF,
  kShiftTab,
  kKeypad5
};

// A key a form names, with the modifiers the form itself implies (rxvt's Shift and Ctrl
// arrows, the VT220's F13-F20).
struct Named {
  Base base;
  int f = 0;  // 1-12 for Base::kF
  int modifiers = 0;
};

constexpr Named FunctionKey(int n, int modifiers = 0) {
  return Named{Base::kF, n, modifiers};
}

// CSI n ~ (and rxvt's CSI n $, n ^, n @): the key of each number n.
struct TildeForm {
  int number;
  Named named;
};
inline constexpr TildeForm kTildeForms[] = {
    {1, {Base::kHome}},  // Linux console, screen, tmux (the VT220's Find)
    {7, {Base::kHome}},  // rxvt
    {4, {Base::kEnd}},   // Linux console, screen, tmux (the VT220's Select)
    {8, {Base::kEnd}},   // rxvt
    {2, {Base::kIns}},
    {3, {Base::kDel}},
    {5, {Base::kPgUp}},
    {6, {Base::kPgDn}},
    {11, FunctionKey(1)},
    {12, FunctionKey(2)},
    {13, FunctionKey(3)},
    {14, FunctionKey(4)},
    {15, FunctionKey(5)},
    {17, FunctionKey(6)},
    {18, FunctionKey(7)},
    {19, FunctionKey(8)},
    {20, FunctionKey(9)},
    {21, FunctionKey(10)},
    {23, FunctionKey(11)},
    {24, FunctionKey(12)},
    // The VT220's F13-F20: Shift-F3 to Shift-F10 (see the top of key_decoder.cpp).
    {25, FunctionKey(3, kShift)},
    {26, FunctionKey(4, kShift)},
    {28, FunctionKey(5, kShift)},
    {29, FunctionKey(6, kShift)},
    {31, FunctionKey(7, kShift)},
    {32, FunctionKey(8, kShift)},
    {33, FunctionKey(9, kShift)},
    {34, FunctionKey(10, kShift)},
};

// Which introducers a final letter's form takes.
enum class Introducer { kCsiAndSs3, kCsi, kSs3 };

// CSI and SS3 ending in a letter: the key of each final byte.
struct LetterForm {
  char final;
  Introducer introducer;
  Named named;
};
inline constexpr LetterForm kLetterForms[] = {
    {'A', Introducer::kCsiAndSs3, {Base::kUp}},
    {'B', Introducer::kCsiAndSs3, {Base::kDown}},
    {'C', Introducer::kCsiAndSs3, {Base::kRight}},
    {'D', Introducer::kCsiAndSs3, {Base::kLeft}},
    {'H', Introducer::kCsiAndSs3, {Base::kHome}},
    {'F', Introducer::kCsiAndSs3, {Base::kEnd}},
    {'E', Introducer::kCsiAndSs3, {Base::kKeypad5}},
    {'P', Introducer::kCsiAndSs3, FunctionKey(1)},
    {'Q', Introducer::kCsiAndSs3, FunctionKey(2)},
    {'R', Introducer::kCsiAndSs3, FunctionKey(3)},
    {'S', Introducer::kCsiAndSs3, FunctionKey(4)},
    {'G', Introducer::kCsi, {Base::kKeypad5}},  // the Linux console
    {'Z', Introducer::kCsi, {Base::kShiftTab}},
    {'a', Introducer::kCsi, {Base::kUp, 0, kShift}},  // rxvt: Shift with the arrows
    {'b', Introducer::kCsi, {Base::kDown, 0, kShift}},
    {'c', Introducer::kCsi, {Base::kRight, 0, kShift}},
    {'d', Introducer::kCsi, {Base::kLeft, 0, kShift}},
    {'a', Introducer::kSs3, {Base::kUp, 0, kCtrl}},  // rxvt: Ctrl with the arrows
    {'b', Introducer::kSs3, {Base::kDown, 0, kCtrl}},
    {'c', Introducer::kSs3, {Base::kRight, 0, kCtrl}},
    {'d', Introducer::kSs3, {Base::kLeft, 0, kCtrl}},
};

// SS3 with a final byte of the keypad in application mode: the character each key stands for.
struct KeypadForm {
  char final;
  char character;
};
inline constexpr KeypadForm kKeypadForms[] = {
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'},  {'u', '5'},
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'M', '\r'}, {'X', '='},
    {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},  {'o', '/'},
};

// The modifiers the PC has a code for, in the order of the columns below: none, Shift,
// Ctrl, Alt (one at a time). Any other combination names no PC key.
inline constexpr std::array<int, 4> kModifierColumns = {0, kShift, kCtrl, kAlt};
static_assert(static_cast<int>(FunctionKeyModifier::kShift) == 1 &&
              static_cast<int>(FunctionKeyModifier::kCtrl) == 2 &&
              static_cast<int>(FunctionKeyModifier::kAlt) == 3);

// No PC key code: the poll drops the key.
inline constexpr unsigned char kNoCode = 0;

// The PC key code of each key but the function keys (FunctionKeyString), by modifier column.
// Shift gives the plain key, as it does on a PC.
struct KeyCodes {
  Base base;
  std::array<unsigned char, 4> by_modifier;
};
namespace scan = console::keys::scan;
inline constexpr KeyCodes kKeyCodes[] = {
    {Base::kUp, {scan::kUp, scan::kUp, kNoCode, kNoCode}},
    {Base::kDown, {scan::kDown, scan::kDown, kNoCode, kNoCode}},
    {Base::kLeft, {scan::kLeft, scan::kLeft, scan::kCtrlLeft, kNoCode}},
    {Base::kRight, {scan::kRight, scan::kRight, scan::kCtrlRight, kNoCode}},
    {Base::kHome, {scan::kHome, scan::kHome, scan::kCtrlHome, kNoCode}},
    {Base::kEnd, {scan::kEnd, scan::kEnd, scan::kCtrlEnd, kNoCode}},
    {Base::kIns, {scan::kIns, scan::kIns, kNoCode, kNoCode}},
    {Base::kDel, {scan::kDel, scan::kDel, kNoCode, kNoCode}},
    {Base::kPgUp, {scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, kNoCode}},
    {Base::kPgDn, {scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, kNoCode}},
    {Base::kShiftTab, {scan::kShiftTab, scan::kShiftTab, kNoCode, kNoCode}},
    {Base::kKeypad5, {kNoCode, kNoCode, kNoCode, kNoCode}},
};

// The row of each kind of form that names the key: nothing for a form not in the tables.
constexpr std::optional<Named> TildeKey(int number) {
  for (const TildeForm& form : kTildeForms) {
    if (form.number == number) return form.named;
  }
  return std::nullopt;
}

constexpr std::optional<Named> LetterKey(Introducer introducer, char final) {
  for (const LetterForm& form : kLetterForms) {
    if (form.final == final &&
        (form.introducer == introducer || form.introducer == Introducer::kCsiAndSs3)) {
      return form.named;
    }
  }
  return std::nullopt;
}

constexpr std::optional<char> KeypadCharacter(char final) {
  for (const KeypadForm& form : kKeypadForms) {
    if (form.final == final) return form.character;
  }
  return std::nullopt;
}

// The PC key string of a named key with the modifier bits of its sequence, or "" when the PC
// has no code for it (Shift-F13 is Shift twice).
inline std::string Resolve(const Named& named, int explicit_modifiers) {
  if ((named.modifiers & explicit_modifiers) != 0) return {};
  const int modifiers = named.modifiers | explicit_modifiers;
  for (std::size_t column = 0; column < kModifierColumns.size(); ++column) {
    if (kModifierColumns[column] != modifiers) continue;
    if (named.base == Base::kF) {
      return FunctionKeyString(named.f, static_cast<FunctionKeyModifier>(column));
    }
    for (const KeyCodes& codes : kKeyCodes) {
      if (codes.base != named.base) continue;
      const unsigned char code = codes.by_modifier[column];
      return code == kNoCode ? std::string() : console::keys::Extended(code);
    }
  }
  return {};
}

}  // namespace kelvor::terminal::key_forms
