#include "app/applications/list_applications.h"

#include <algorithm>

#include "app/applications/folder_reading.h"
#include "base/display_text.h"

namespace kelvor::applications {
namespace {

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

ListOutcome ListApplications(std::string_view program, const ListRequest& request) {
  ListOutcome outcome;
  const std::string prefix = std::string(program) + ": ";
  std::vector<ReceivedApplication> entries;
  std::size_t passed_over = 0;
  for (const std::string& folder : request.folders) {
    try {
      const FolderContents contents = ReadFolder(folder);
      std::vector<ReceivedApplication> found = ApplicationsIn(contents);
      std::move(found.begin(), found.end(), std::back_inserter(entries));
      passed_over += contents.passed_over;
    } catch (const FolderError& error) {
      outcome.standard_error +=
          prefix + "cannot read " + base::ShownText(folder, '?') + ": " + error.what() + "\n";
      outcome.status = kFolderUnreadable;
    }
  }
  SortNewestFirst(entries);
  outcome.standard_output = FormatList(entries, request.format, request.time_shown);
  const auto valid = static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.valid(); }));
  std::string count = Counted(valid, "application", "applications");
  if (valid != entries.size()) {
    count += ", " + Counted(entries.size() - valid, "file that is not an application",
                            "files that are not applications");
  }
  if (passed_over != 0) {
    count += ", " + Counted(passed_over, "other file", "other files") +
             " passed over (neither .APP nor .pkt)";
  }
  outcome.standard_error += prefix + count + "\n";
  return outcome;
}

}  // namespace kelvor::applications
