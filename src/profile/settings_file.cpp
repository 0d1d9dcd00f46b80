#include "profile/settings_file.h"

#include <vector>

#include "network/sending_checks.h"
#include "network/settings_table.h"
#include "profile/profile_error.h"
#include "profile/profile_text.h"

namespace kelvor::profile {
namespace {

std::string KnownSettings() {
  std::string names;
  for (const network::Setting& setting : network::kSettings) {
    names += std::string(setting.name) + ", ";
  }
  return names + std::string(kEchoListSetting);
}

bool IsKnown(std::string_view name) {
  return name == kEchoListSetting || network::FindSetting(name) != nullptr;
}

void Apply(SettingsFile& out, std::string_view name, std::string_view value,
           const SourceLine& where) {
  if (name == kEchoListSetting) {
    if (value.find('/') != std::string_view::npos) {
      throw ProfileError(where.file, where.number,
                         "echo_list: the name of a file in the profile folder, without '/'");
    }
    out.echo_list_file = std::string(value);
    return;
  }
  const network::Setting& setting = *network::FindSetting(name);
  std::string text = ToProgramText(value, where, name);
  if (setting.check != nullptr) {
    if (const std::optional<std::string> refused = setting.check(text)) {
      throw ProfileError(where.file, where.number, std::string(name) + ": " + *refused);
    }
  }
  network::SetValue(out.settings, setting, std::move(text));
}

// One line that is not a comment. Throws ProfileError for a fault in it.
void ReadSetting(SettingsFile& out, std::string_view line, const SourceLine& where) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    throw ProfileError(where.file, where.number, "expected a setting: name = value");
  }
  const std::string_view name = TrimBlanks(line.substr(0, equals));
  const std::string_view value = TrimBlanks(line.substr(equals + 1));
  if (!IsKnown(name)) {
    throw ProfileError(
        where.file, where.number,
        "unknown setting '" + std::string(name) + "'; the settings are " + KnownSettings());
  }
  const auto [earlier, first_time] = out.lines.emplace(std::string(name), where.number);
  if (!first_time) {
    throw ProfileError(
        where.file, where.number,
        std::string(name) + " is set twice; first on line " + std::to_string(earlier->second));
  }
  if (value.empty()) {
    throw ProfileError(where.file, where.number,
                       std::string(name) + " has no value; leave the line out to keep " +
                           "the program's own text");
  }
  Apply(out, name, value, where);
}

// Applications sent over binkp go as netmail to the coordinator's node, so a network that
// names where that node answers must give its node number as an address. A value refused on
// its own line has been reported there already.
void CheckSendingSettings(const SettingsFile& out, std::string_view file,
                          Diagnostics& diagnostics) {
  const auto binkp = out.lines.find("coordinator_binkp");
  if (binkp == out.lines.end() || !out.settings.coordinator_binkp) return;
  const auto node = out.lines.find("coordinator_node");
  if (node == out.lines.end()) {
    diagnostics.Add(Severity::kError, file, binkp->second,
                    "coordinator_binkp needs coordinator_node, the address applications are "
                    "sent to");
    return;
  }
  if (!out.settings.coordinator_node) return;
  if (const auto refused = network::CheckFtnAddressValue(*out.settings.coordinator_node)) {
    diagnostics.Add(Severity::kError, file, node->second,
                    "coordinator_node: with coordinator_binkp, " + *refused);
  }
}

}  // namespace

SettingsFile ReadSettingsFile(std::string_view text, std::string_view file,
                              Diagnostics& diagnostics) {
  SettingsFile out;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SourceLine where{file, static_cast<int>(i + 1)};
    const std::string_view line = TrimBlanks(lines[i]);
    if (line.empty() || line.starts_with('#')) continue;
    try {
      ReadSetting(out, line, where);
    } catch (const ProfileError& error) {
      diagnostics.Add(error);
    }
  }
  CheckSendingSettings(out, file, diagnostics);
  return out;
}

}  // namespace kelvor::profile
