#pragma once

#include <string>
#include <vector>

// What the file write probe writes each time, numbered: a file that is whole is the text of
// one write. Shared by the probe and the test that kills it.
namespace kelvor::probes {

// Enough lines that each write fills the channel's buffer several times.
inline std::vector<std::string> WrittenLines(long write) {
  std::vector<std::string> lines = {"write " + std::to_string(write)};
  for (int line = 1; line <= 40; ++line) {
    lines.push_back("line " + std::to_string(line) + " of write " + std::to_string(write) +
                    ", as long as an application's");
  }
  return lines;
}

// The file one write leaves.
inline std::string WrittenFile(long write) {
  std::string text;
  for (const std::string& line : WrittenLines(write)) text += line + "\r\n";
  return text;
}

}  // namespace kelvor::probes
