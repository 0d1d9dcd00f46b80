#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/applications/application_listing.h"

// `--applications DIR...`: every application received in the folders, newest first.
namespace kelvor::applications {

struct ListRequest {
  std::vector<std::string> folders;
  ListFormat format = ListFormat::kText;
  TimeShown time_shown = LocalTime;
};

struct ListOutcome {
  int status = 0;               // 0, or kFolderUnreadable when a folder could not be read
  std::string standard_output;  // the list
  std::string standard_error;   // a line for each folder that could not be read; the count
};

inline constexpr int kFolderUnreadable = 1;

// Lists what the folders hold. A folder that cannot be read is said on the standard error
// and the others are listed all the same. The last line on the standard error counts the
// applications, the files that are none, and the other files passed over unread.
ListOutcome ListApplications(std::string_view program, const ListRequest& request);

}  // namespace kelvor::applications
