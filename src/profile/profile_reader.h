#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "network/network_profile.h"

// A network profile is a folder: the settings file (network.conf) and the echo list as a
// .NA file. A folder with more than one .NA names its echo list with echo_list.
namespace kelvor::profile {

// The profile from the texts of its two files, named in messages as given. Throws
// ProfileError for anything the program cannot be built with.
network::NetworkProfile ParseProfile(std::string_view settings_text, std::string_view settings_file,
                                     std::string_view area_list_text,
                                     std::string_view area_list_file);

struct ProfileFolder {
  network::NetworkProfile profile;
  std::vector<std::filesystem::path> files_read;  // what the profile depends on
};

// The profile in a folder. Throws ProfileError also for a folder or file that cannot be
// read, and for a folder without its .NA (or with several and none named).
ProfileFolder ReadProfileFolder(const std::filesystem::path& folder);

}  // namespace kelvor::profile
