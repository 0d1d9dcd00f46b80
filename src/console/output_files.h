#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace kelvor::console {

// The numbered output channels to files in the current directory, each with a 512-byte
// buffer. Failures are reported through raise_error with their error number; the failing
// operation then returns without its effect.
class OutputFiles {
 public:
  using RaiseError = std::function<void(int number)>;
  explicit OutputFiles(RaiseError raise_error);
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  void Open(int channel, std::string_view name);  // name in code page 437
  void Write(int channel, std::string_view text, bool line_end);
  void Close(int channel);
  // The end of the program: commit = true closes each open channel as Close does; false
  // drops every unfinished file, leaving what was there before.
  void CloseAll(bool commit);
};

}  // namespace kelvor::console
