#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "network/network_profile.h"
#include "profile/profile_error.h"

// A network profile is a folder: the settings file (network.conf) and the echo list as a
// .NA file. A folder with more than one .NA names its echo list with echo_list; one with none
// has the two example echoes.
namespace kelvor::profile {

struct ParsedProfile {
  network::NetworkProfile profile;
  std::vector<Diagnostic> remarks;  // the warnings and notes for the build's output
};

// The profile from the texts of its two files, named in messages as given. Throws
// ProfileError with every fault found that the program cannot be built with.
ParsedProfile ParseProfile(std::string_view settings_text, std::string_view settings_file,
                           std::string_view area_list_text, std::string_view area_list_file);

struct ProfileFolder {
  network::NetworkProfile profile;
  std::vector<std::filesystem::path> files_read;  // what the profile depends on
  std::vector<Diagnostic> remarks;
};

// The profile in a folder. Throws ProfileError also for a folder or file that cannot be
// read, and for a folder with several .NA files and none named.
ProfileFolder ReadProfileFolder(const std::filesystem::path& folder);

}  // namespace kelvor::profile
