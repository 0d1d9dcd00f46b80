#pragma once

#include <string>

namespace kelvor::test_support {

// A cross build's tests run under qemu-user on another machine's architecture (the build
// defines KELVOR_UNDER_EMULATOR). What the emulator cannot give as a kernel would is skipped
// there: this returns the reason to skip with, or "" where the tests run natively.
inline std::string NotUnderEmulator(const std::string& why) {
#ifdef KELVOR_UNDER_EMULATOR
  return "not under qemu-user: " + why;
#else
  (void)why;
  return "";
#endif
}

// How many times longer a bound on the program's own work is under the emulator, where a
// sanitizer build runs several times slower (a flood of keys, say).
#ifdef KELVOR_UNDER_EMULATOR
constexpr int kEmulatorSlowdown = 5;
#else
constexpr int kEmulatorSlowdown = 1;
#endif

}  // namespace kelvor::test_support
