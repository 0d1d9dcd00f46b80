#include "profile/profile_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "base/ascii.h"
#include "profile/area_list.h"
#include "profile/profile_error.h"
#include "profile/screen_room.h"
#include "profile/settings_file.h"

namespace kelvor::profile {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNoAreaList =
    "no .NA file with the echo list; the program is built with the two example echoes, "
    "NET_FOOD and NET_FRONT";

// The profile from its settings and its echo list (none: the folder has no .NA file), with
// the faults of both files found together.
network::NetworkProfile BuildProfile(const SettingsFile& settings, std::string_view settings_file,
                                     std::optional<std::string_view> area_list_text,
                                     std::string_view area_list_file, Diagnostics& diagnostics) {
  std::vector<ListedEcho> echoes;
  if (area_list_text) echoes = ReadAreaList(*area_list_text, area_list_file, diagnostics);
  CheckScreenRoom(settings, settings_file, echoes, area_list_file, diagnostics);
  diagnostics.ThrowIfErrors();
  network::NetworkProfile profile{.settings = settings.settings, .echo_list = {}};
  for (const ListedEcho& echo : echoes) profile.echo_list.push_back(echo.entry);
  if (profile.echo_list.empty()) profile.echo_list = network::ExampleEchoList();
  return profile;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) throw ProfileError(path.string(), 0, "cannot be read");
  return text.str();
}

bool IsAreaListName(const fs::path& path) {
  return base::AsciiLower(path.extension().string()) == ".na";
}

// The folder's .NA file: the one named by echo_list, else the only one there; none when the
// folder has none.
std::optional<fs::path> FindAreaList(const fs::path& folder, const SettingsFile& settings,
                                     const fs::path& settings_path) {
  if (settings.echo_list_file) {
    const fs::path named = folder / *settings.echo_list_file;
    if (!fs::is_regular_file(named)) {
      throw ProfileError(settings_path.string(), settings.lines.find(kEchoListSetting)->second,
                         "echo_list: no file " + *settings.echo_list_file + " in the folder");
    }
    return named;
  }
  std::vector<fs::path> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file() && IsAreaListName(entry.path())) found.push_back(entry.path());
  }
  if (error) throw ProfileError(folder.string(), 0, "cannot be read: " + error.message());
  if (found.size() <= 1) {
    return found.empty() ? std::nullopt : std::optional<fs::path>(found.front());
  }
  std::sort(found.begin(), found.end());
  std::string names;
  for (const fs::path& path : found) names += " " + path.filename().string();
  throw ProfileError(settings_path.string(), 0,
                     "the folder holds several .NA files (" + names.substr(1) +
                         "); name the echo list's with echo_list = NAME.NA");
}

}  // namespace

ParsedProfile ParseProfile(std::string_view settings_text, std::string_view settings_file,
                           std::string_view area_list_text, std::string_view area_list_file) {
  Diagnostics diagnostics;
  const SettingsFile settings = ReadSettingsFile(settings_text, settings_file, diagnostics);
  ParsedProfile parsed{
      .profile = BuildProfile(settings, settings_file, area_list_text, area_list_file, diagnostics),
      .remarks = {}};
  parsed.remarks = diagnostics.Remarks();
  return parsed;
}

ProfileFolder ReadProfileFolder(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw ProfileError(folder.string(), 0, "no such folder");
  const fs::path settings_path = folder / kSettingsFileName;
  if (!fs::exists(settings_path)) {
    throw ProfileError(settings_path.string(), 0, "missing: every profile has its settings file");
  }
  Diagnostics diagnostics;
  const SettingsFile settings =
      ReadSettingsFile(ReadWholeFile(settings_path), settings_path.string(), diagnostics);
  ProfileFolder out{.profile = {}, .files_read = {settings_path}, .remarks = {}};
  std::optional<fs::path> area_list_path;
  std::optional<std::string> area_list_text;
  try {
    area_list_path = FindAreaList(folder, settings, settings_path);
    if (!area_list_path) {
      diagnostics.Add(Severity::kWarning, folder.string(), 0, std::string(kNoAreaList));
    } else {
      out.files_read.push_back(*area_list_path);
      area_list_text = ReadWholeFile(*area_list_path);
    }
  } catch (const ProfileError& error) {
    diagnostics.Add(error);
  }
  out.profile =
      BuildProfile(settings, settings_path.string(), area_list_text,
                   area_list_path ? area_list_path->string() : std::string(), diagnostics);
  out.remarks = diagnostics.Remarks();
  return out;
}

}  // namespace kelvor::profile
