#pragma once

#include <string_view>
#include <vector>

namespace kelvor::console {

// The numbered output channels to files, as the Console uses them. Each operation returns 0,
// or the error number of its failure once the channels are in their final state: a failing
// operation has no effect beyond what it says.
class FileChannels {
 public:
  virtual ~FileChannels() = default;
  [[nodiscard]] virtual int Open(int channel, std::string_view name) = 0;  // name in code page 437
  [[nodiscard]] virtual int Write(int channel, std::string_view text, bool line_end) = 0;
  // Puts the file in place under its name; the channel is free afterwards, failed or not.
  [[nodiscard]] virtual int Close(int channel) = 0;
  // Drops every unfinished file, leaving what was there before.
  virtual void DiscardAll() = 0;
  virtual std::vector<int> OpenChannels() const = 0;
};

// The channels of a machine without files: opening any is error 68 (device unavailable).
class NoFileChannels final : public FileChannels {
 public:
  [[nodiscard]] int Open(int, std::string_view) override { return 68; }
  [[nodiscard]] int Write(int, std::string_view, bool) override { return 52; }
  [[nodiscard]] int Close(int) override { return 0; }
  void DiscardAll() override {}
  std::vector<int> OpenChannels() const override { return {}; }
};

}  // namespace kelvor::console
