#pragma once

#include <string_view>
#include <vector>

#include "network/echo_list.h"

// The echo list of a network profile, in the area-list (.NA) format coordinators publish for
// their tossers: one echo a line, its tag at the start of the line, white space, then the
// description; a tag alone has an empty description. Blank lines and lines starting with
// ";" are comments.
namespace kelvor::profile {

struct ListedEcho {
  network::EchoListEntry entry;  // code page 437
  int line = 0;
};

// The echoes in the order listed. Throws ProfileError, naming `file` and the line, for a
// line that starts with a blank, a tag holding a blank (a no-break space), a tag listed
// twice (tags are the same whatever their case, as tossers take them), text the program
// cannot show (see ToProgramText), and a file with no echo in it.
std::vector<ListedEcho> ReadAreaList(std::string_view text, std::string_view file);

}  // namespace kelvor::profile
