#pragma once

#include <string>

#include "console/key_strings.h"

namespace kelvor::terminal {

enum class FunctionKeyModifier { kNone, kShift, kCtrl, kAlt };

// The PC key string of F1-F12 alone or with one modifier. The PC numbers F1-F10 in one run
// and F11-F12 in another, each run per modifier.
inline std::string FunctionKeyString(int n,
                                     FunctionKeyModifier modifier = FunctionKeyModifier::kNone) {
  using namespace console::keys::scan;
  struct Runs {
    unsigned char first_of_ten;
    unsigned char first_of_two;
  };
  constexpr Runs kRuns[] = {
      {kF1, kF11}, {kShiftF1, kShiftF11}, {kCtrlF1, kCtrlF11}, {kAltF1, kAltF11}};
  const Runs& runs = kRuns[static_cast<int>(modifier)];
  return console::keys::Extended(
      static_cast<unsigned char>(n <= 10 ? runs.first_of_ten + n - 1 : runs.first_of_two + n - 11));
}

}  // namespace kelvor::terminal
