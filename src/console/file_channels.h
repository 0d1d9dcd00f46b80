#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_code.h"

namespace kelvor::console {

// The numbered output channels to files, as the Console uses them. Each operation returns
// nothing, or its failure (the error and its cause) once the channels are in their final
// state: a failing operation has no effect beyond what it says.
class FileChannels {
 public:
  virtual ~FileChannels() = default;
  // name in code page 437
  [[nodiscard]] virtual std::optional<RaisedError> Open(int channel, std::string_view name) = 0;
  [[nodiscard]] virtual std::optional<RaisedError> Write(int channel, std::string_view text,
                                                         bool line_end) = 0;
  // Puts the file in place under its name; the channel is free afterwards, failed or not.
  [[nodiscard]] virtual std::optional<RaisedError> Close(int channel) = 0;
  // Drops every unfinished file, leaving what was there before.
  virtual void DiscardAll() = 0;
  virtual std::vector<int> OpenChannels() const = 0;
};

// The channels of a machine without files: opening any is "Device unavailable".
class NoFileChannels final : public FileChannels {
 public:
  [[nodiscard]] std::optional<RaisedError> Open(int, std::string_view) override {
    return RaisedError{ErrorCode::kDeviceUnavailable, kNoFiles};
  }
  [[nodiscard]] std::optional<RaisedError> Write(int, std::string_view, bool) override {
    return RaisedError{ErrorCode::kBadFileNameOrNumber, kNoFiles};
  }
  [[nodiscard]] std::optional<RaisedError> Close(int) override { return std::nullopt; }
  void DiscardAll() override {}
  std::vector<int> OpenChannels() const override { return {}; }

 private:
  static constexpr const char* kNoFiles = "this program writes no files";
};

}  // namespace kelvor::console
