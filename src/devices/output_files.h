#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_channels.h"

namespace kelvor::console {

// The numbered output channels to files in the current directory, each with a 512-byte
// buffer, in the current directory.
//
// A channel writes to a new hidden file beside the named one, which takes the name only when
// Close succeeds: until then, and whenever anything fails, the file that had the name stays
// as it was and nothing partial is left behind.
class OutputFiles final : public FileChannels {
 public:
  OutputFiles();
  ~OutputFiles() override;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  [[nodiscard]] std::optional<ErrorCode> Open(int channel, std::string_view name) override;
  [[nodiscard]] std::optional<ErrorCode> Write(int channel, std::string_view text,
                                               bool line_end) override;
  [[nodiscard]] std::optional<ErrorCode> Close(int channel) override;
  void DiscardAll() override;
  std::vector<int> OpenChannels() const override;

 private:
  struct Channel;

  std::map<int, std::unique_ptr<Channel>> channels_;
};

}  // namespace kelvor::console
