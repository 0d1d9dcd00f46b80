#pragma once

#include <string_view>
#include <vector>

#include "profile/area_list.h"
#include "profile/settings_file.h"

namespace kelvor::profile {

// Refuses a profile whose values would not fit where the program shows them: each screen
// text with its values put in must fit the columns that text has from where it stands (the
// application file has no such limit). A text that carries two values names the later line
// of the two. Throws ProfileError naming the file and line of the value that does not fit.
void CheckScreenRoom(const SettingsFile& settings, std::string_view settings_file,
                     const std::vector<ListedEcho>& echoes, std::string_view area_list_file);

}  // namespace kelvor::profile
