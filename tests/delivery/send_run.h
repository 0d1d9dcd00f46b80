#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/temp_directory.h"

// Running the built programs' --send, and what they said.
namespace kelvor::test_support {

// A send still running after this hangs: no run of the built programs meets a silent peer
// (whose 30 seconds a step would be waited), every other end comes at once.
inline constexpr std::chrono::seconds kSendBound{20};

inline std::string SmithApplicationPath() {
  return std::string(KELVOR_FIXTURES_DIR) + "/SMITH.APP";
}

inline std::string SmithApplication() {
  return ReadFileBytes(SmithApplicationPath());
}

inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline CommandResult RunSend(const std::string& binary, std::vector<std::string> arguments) {
  return RunCommand(binary, std::move(arguments), "", kSendBound);
}

}  // namespace kelvor::test_support
