#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_channels.h"
#include "devices/new_file.h"

namespace kelvor::devices {

// The numbered output channels to files in the current directory, each with a 512-byte
// buffer, in the current directory.
//
// A channel writes to a new file beside the named one (unnamed where the file system allows),
// which takes the name only when Close succeeds: until then, and whenever anything fails, the
// file that had the name stays as it was and nothing partial is left behind. The new file
// takes the permission bits (and owner and group, where allowed) of the file it replaces. It
// is a new file: a hard link to the old one keeps the old text.
class OutputFiles final : public console::FileChannels {
 public:
  explicit OutputFiles(NewFiles new_files = NewFiles::kUnnamedWhereAllowed);
  ~OutputFiles() override;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  [[nodiscard]] std::optional<console::RaisedError> Open(int channel,
                                                         std::string_view name) override;
  [[nodiscard]] std::optional<console::RaisedError> Write(int channel, std::string_view text,
                                                          bool line_end) override;
  [[nodiscard]] std::optional<console::RaisedError> Close(int channel) override;
  void DiscardAll() override;
  std::vector<int> OpenChannels() const override;

 private:
  struct Channel;

  NewFiles new_files_;
  std::map<int, std::unique_ptr<Channel>> channels_;
};

}  // namespace kelvor::devices
