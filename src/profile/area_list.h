#pragma once

#include <string_view>
#include <vector>

#include "network/echo_list.h"
#include "profile/profile_error.h"

// The echo list of a network profile, in the area-list (.NA) format coordinators publish for
// their tossers: one echo a line, its tag at the start of the line, white space, then the
// description; a tag alone has an empty description. Blank lines and lines starting with
// ";" are comments. DOS-era lists are read as they were written: a file that is not UTF-8
// is code page 437, a Ctrl-Z at its end is no part of it, and a tab in a description is the
// blanks up to the next multiple of 8 characters of the description.
namespace kelvor::profile {

struct ListedEcho {
  network::EchoListEntry entry;  // code page 437
  int line = 0;
};

inline constexpr std::string_view kNoEchoListed =
    "no echo is listed; the program is built with the two example echoes, NET_FOOD and "
    "NET_FRONT";

// The echoes in the order listed. Adds an error, naming `file` and the line, for a line that
// starts with a blank, a tag holding a blank (a no-break space), a tag listed twice (tags
// are the same whatever their case, as tossers take them), and text the program cannot show
// (see ToProgramText); the other lines are read. A note says that a file is read as code
// page 437; a warning, that it lists no echo.
std::vector<ListedEcho> ReadAreaList(std::string_view text, std::string_view file,
                                     Diagnostics& diagnostics);

}  // namespace kelvor::profile
