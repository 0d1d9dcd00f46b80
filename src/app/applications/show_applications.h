#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/applications/application_listing.h"

// `--show FILE.APP...`: each application file whole, for a coordinator to read.
namespace kelvor::applications {

struct ShowOutcome {
  int status = 0;               // 0, or kNotAllShown
  std::string standard_output;  // the applications, a blank line between two
  std::string standard_error;   // a line for each file that could not be read
};

// Some file could not be read, or is not an application.
inline constexpr int kNotAllShown = 1;

// Shows the files in the order given, each as `--applications` lists its folder: an .APP
// file (online in an intake folder, binkp beside the packet it came in, else a file), each
// netmail of a .pkt packet (binkp). A file that is not an application is shown with the
// reason, as in the list; one that cannot be read, or whose name is neither .APP nor .pkt, is
// said on the standard error. Each folder is read once.
ShowOutcome ShowApplications(std::string_view program, const std::vector<std::string>& files,
                             const TimeShown& time_shown = LocalTime);

}  // namespace kelvor::applications
