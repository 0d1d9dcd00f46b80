#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "network/network_settings.h"
#include "network/sending_checks.h"

// Every setting a profile's network.conf can give the program, one row each. The row drives
// the token expansion, the settings-file reader, the generated profile source and the checks
// a profile's values pass at build time: a new setting is a row here, its member in
// NetworkSettings, and its use.
namespace kelvor::network {

// Where a setting's value lives: a text that may be left out (its tokens then stay as
// written), or one with a default of its own.
using OptionalTextMember = std::optional<std::string> NetworkSettings::*;
using TextMember = std::string NetworkSettings::*;

// A check of a value beyond its being showable text (code page 437, no control characters):
// the reason it is refused, or nothing for a value that is fine.
using ValueCheck = std::optional<std::string> (*)(std::string_view value);

inline constexpr std::size_t kMostTokens = 4;

// A profile version the package's version can carry: a digit first, then letters, digits and
// ". + ~ -" ("2026-12-01", "3", "1.2~rc1").
std::optional<std::string> CheckProfileVersion(std::string_view value);
// A contact as Debian's Maintainer field takes it: "Name <address@host.domain>".
std::optional<std::string> CheckContact(std::string_view value);

struct Setting {
  std::string_view name;  // as written in network.conf
  std::variant<OptionalTextMember, TextMember> member;
  // The bracketed tokens the value replaces in the program's texts; none for a value the
  // program uses as it is.
  std::array<std::string_view, kMostTokens> tokens = {};
  ValueCheck check = nullptr;
};

inline constexpr std::array kSettings = {
    Setting{
        .name = "network_name", .member = &NetworkSettings::network_name, .tokens = {"<YOURNET>"}},
    Setting{.name = "echo_coordinator",
            .member = &NetworkSettings::echo_coordinator,
            .tokens = {"<Echo Coord.>"}},
    Setting{.name = "coordinator_bbs",
            .member = &NetworkSettings::coordinator_bbs,
            .tokens = {"<Your NEC's BBS>", "<NECs BBS>"}},
    Setting{.name = "coordinator_node",
            .member = &NetworkSettings::coordinator_node,
            .tokens = {"<NECs Node Number>", "<NEC Nodenumber>", "<NECs Nodenumber>"}},
    Setting{.name = "coordinator_phone",
            .member = &NetworkSettings::coordinator_phone,
            .tokens = {"<NECs BBS Phone Number>"}},
    Setting{.name = "credit_author", .member = &NetworkSettings::credit_author},
    Setting{.name = "version", .member = &NetworkSettings::version, .check = &CheckProfileVersion},
    Setting{.name = "maintainer", .member = &NetworkSettings::maintainer, .check = &CheckContact},
    Setting{.name = "coordinator_binkp",
            .member = &NetworkSettings::coordinator_binkp,
            .check = &CheckBinkpHostValue},
    Setting{.name = "applicant_address",
            .member = &NetworkSettings::applicant_address,
            .check = &CheckFtnAddressValue},
};

// The row of a setting, or nullptr for a name that is no setting.
const Setting* FindSetting(std::string_view name);

// The setting's value in `settings`; nullptr for an optional one left out.
const std::string* ValueOf(const NetworkSettings& settings, const Setting& setting);

void SetValue(NetworkSettings& settings, const Setting& setting, std::string value);

// A setting's value as the generated profile source lists it; nullopt for one left out.
struct GivenValue {
  std::string_view name;
  std::optional<std::string_view> value;
};

// The settings with these values, the rest left as NetworkSettings has them.
NetworkSettings SettingsWith(std::span<const GivenValue> values);

}  // namespace kelvor::network
