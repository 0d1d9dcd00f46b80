#include "app/applications/show_applications.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <variant>

#include "app/applications/application_view.h"
#include "app/applications/folder_contents.h"
#include "app/applications/folder_reading.h"
#include "base/display_text.h"

namespace kelvor::applications {
namespace {

// Whether the folder (its path with the '/' after it, or "" for the current one) is an
// online intake folder.
bool IsIntakeFolder(const std::string& folder) {
  struct stat status {};
  return fstatat(AT_FDCWD, (folder + std::string(kIntakeMarker)).c_str(), &status,
                 AT_SYMLINK_NOFOLLOW) == 0;
}

// What the list makes of a folder, read once however many of its files are shown; nullopt
// when the folder cannot be listed (a folder the coordinator may read files in but not list).
using FolderEntries = std::optional<std::vector<ReceivedApplication>>;

FolderEntries EntriesOf(const std::string& folder) {
  try {
    FolderContents contents = ReadFolder(folder.empty() ? "." : folder);
    contents.path = folder;
    return ApplicationsIn(contents);
  } catch (const FolderError&) {
    return std::nullopt;
  }
}

// The entries of the folder's list that are the file at PATH (its .APP or its packet).
std::vector<ReceivedApplication> ListedAs(const std::string& path, const FolderEntries& entries) {
  std::vector<ReceivedApplication> found;
  if (!entries) return found;
  for (const ReceivedApplication& entry : *entries) {
    if (entry.file == path || entry.packet == path) found.push_back(entry);
  }
  return found;
}

// A file its folder's list does not hold: the file alone, or why it cannot be read.
std::variant<std::vector<ReceivedApplication>, std::string> ReadAlone(const std::string& path,
                                                                      const std::string& folder,
                                                                      const std::string& name) {
  FolderFile file = ReadFolderFile(AT_FDCWD, path);
  if (!file.unreadable.empty()) return file.unreadable;
  file.name = name;
  const FolderContents contents{
      .path = folder, .intake = IsIntakeFolder(folder), .files = {file}, .passed_over = 0};
  return ApplicationsIn(contents);
}

}  // namespace

ShowOutcome ShowApplications(std::string_view program, const std::vector<std::string>& files,
                             const TimeShown& time_shown) {
  ShowOutcome outcome;
  const auto refuse = [&](const std::string& path, const std::string& why) {
    outcome.standard_error +=
        std::string(program) + ": " + base::ShownText(path, '?') + ": " + why + "\n";
    outcome.status = kNotAllShown;
  };
  const auto show = [&](const ReceivedApplication& entry) {
    if (!outcome.standard_output.empty()) outcome.standard_output += "\n";
    outcome.standard_output += ShownApplication(entry, time_shown);
    if (!entry.valid()) outcome.status = kNotAllShown;
  };
  std::map<std::string, FolderEntries> folders;
  for (const std::string& path : files) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // With its '/': the list's path of a file in it is then the path given.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    if (KindOfName(name) == FileKind::kOther) {
      refuse(path, "neither an .APP file nor a .pkt packet");
      continue;
    }
    // As the list has it, so that an .APP file beside the packet it came in is told binkp.
    auto [known, added] = folders.try_emplace(folder);
    if (added) known->second = EntriesOf(folder);
    std::vector<ReceivedApplication> entries = ListedAs(path, known->second);
    if (entries.empty()) {
      auto alone = ReadAlone(path, folder, name);
      if (const auto* why = std::get_if<std::string>(&alone)) {
        refuse(path, *why);
        continue;
      }
      entries = std::get<std::vector<ReceivedApplication>>(std::move(alone));
    }
    for (const ReceivedApplication& entry : entries) show(entry);
  }
  return outcome;
}

}  // namespace kelvor::applications
