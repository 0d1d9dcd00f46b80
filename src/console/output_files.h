#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kelvor::console {

// The numbered output channels to files in the current directory, each with a 512-byte
// buffer. Failures are reported through raise_error with their error number; the failing
// operation then returns without its effect.
//
// A channel writes to a new hidden file beside the named one, which takes the name only when
// Close succeeds: until then, and whenever anything fails, the file that had the name stays
// as it was and nothing partial is left behind.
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

 private:
  struct Channel;

  // Every failure ends here, after the channels are in their final state: the callback may
  // return or throw.
  void Fail(int number);

  RaiseError raise_error_;
  std::map<int, std::unique_ptr<Channel>> channels_;
};

}  // namespace kelvor::console
