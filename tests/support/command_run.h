#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/emulation.h"
#include "support/pty_session.h"

namespace kelvor::test_support {

// What a program run without a terminal left behind: its two output streams and how it
// ended (nullopt: still running when the bound passed, and killed).
struct CommandResult {
  std::string standard_output;
  std::string standard_error;
  std::optional<ExitStatus> status;
};

// Longer under the emulator, where a sanitizer build starts several times slower.
inline constexpr std::chrono::milliseconds kCommandBound{10000 * kEmulatorSlowdown};

// Runs the program with the arguments after its name, standard input from /dev/null, in a
// minimal environment, and reads both streams to their end. The standard output goes to
// the file when one is named ("/dev/full"), else to a pipe. A program still running after
// `bound` is killed. `environment` adds to the minimal one ("TZ=UTC").
CommandResult RunCommand(const std::string& binary, std::vector<std::string> arguments,
                         const std::string& standard_output_file = "",
                         std::chrono::milliseconds bound = kCommandBound,
                         const std::vector<std::string>& environment = {});

}  // namespace kelvor::test_support
