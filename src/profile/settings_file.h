#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "network/network_settings.h"
#include "profile/profile_error.h"

// The settings file of a network profile: one `name = value` a line. Blank lines and lines
// whose first character other than a blank is "#" are comments; a "#" anywhere else belongs
// to the value ("BBS #2"). Blanks around the name and the value do not count. A setting left
// out keeps its token (or, for the credit line, the KELVOR Team) in the program's texts. The
// settings are those of network::kSettings, and echo_list.
namespace kelvor::profile {

inline constexpr std::string_view kSettingsFileName = "network.conf";

// The echo list's file in the profile folder, for a folder that holds more than one .NA.
inline constexpr std::string_view kEchoListSetting = "echo_list";

struct SettingsFile {
  network::NetworkSettings settings;
  std::optional<std::string> echo_list_file;      // as written (UTF-8): a file name
  std::map<std::string, int, std::less<>> lines;  // the line of each setting given
};

// Adds an error, naming `file` and the line, for a line that is no setting, an unknown
// setting, one given twice, an empty value, a value the program cannot show (see
// ToProgramText), and one its setting's own check refuses; the other lines are read.
SettingsFile ReadSettingsFile(std::string_view text, std::string_view file,
                              Diagnostics& diagnostics);

}  // namespace kelvor::profile
