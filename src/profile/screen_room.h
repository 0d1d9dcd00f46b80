#pragma once

#include <string_view>
#include <vector>

#include "profile/area_list.h"
#include "profile/settings_file.h"

namespace kelvor::profile {

// Refuses the values of a profile that would not fit where the program shows them: each
// screen text with its values put in must fit the columns that text has from where it stands
// (the application file has no such limit). A text that carries two values names the later
// line of the two. Adds an error naming the file and line of each value that does not fit.
void CheckScreenRoom(const SettingsFile& settings, std::string_view settings_file,
                     const std::vector<ListedEcho>& echoes, std::string_view area_list_file,
                     Diagnostics& diagnostics);

}  // namespace kelvor::profile
