#include "profile/profile_source.h"

#include <cstdio>
#include <string_view>

#include "network/settings_table.h"

namespace kelvor::profile {
namespace {

// A string literal holding exactly these bytes: code page 437 letters as octal escapes,
// which, unlike hexadecimal ones, cannot run on into the next character.
std::string Literal(std::string_view bytes) {
  std::string literal = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      literal += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    }
  }
  return literal + "\"";
}

}  // namespace

std::string ProfileSource(const network::NetworkProfile& profile) {
  std::string source =
      "// Generated from a network profile folder by kelvor_profile_compiler at build time.\n"
      "// Edit the profile, not this file.\n"
      "#include <array>\n"
      "#include <optional>\n\n"
      "#include \"network/echo_list.h\"\n"
      "#include \"network/network_profile.h\"\n"
      "#include \"network/settings_table.h\"\n\n"
      "namespace kelvor::network {\n\n"
      "const NetworkProfile& BuiltInProfile() {\n"
      "  static constexpr GivenValue kValues[] = {\n";
  for (const network::Setting& setting : network::kSettings) {
    const std::string* value = network::ValueOf(profile.settings, setting);
    source += "      {\"" + std::string(setting.name) + "\", " +
              (value != nullptr ? Literal(*value) : "std::nullopt") + "},\n";
  }
  // The echoes as a constant array of plain literals, made strings at first use: a braced
  // list of thousands of std::string pairs takes the compiler minutes.
  source += "  };\n  static constexpr std::array<EchoListText, " +
            std::to_string(profile.echo_list.size()) + "> kEchoes = {{\n";
  for (const network::EchoListEntry& entry : profile.echo_list) {
    source += "      {" + Literal(entry.tag) + ", " + Literal(entry.description) + "},\n";
  }
  source +=
      "  }};\n"
      "  static const NetworkProfile profile{\n"
      "      .settings = SettingsWith(kValues),\n"
      "      .echo_list = EchoListFrom(kEchoes),\n"
      "  };\n"
      "  return profile;\n"
      "}\n\n"
      "}  // namespace kelvor::network\n";
  return source;
}

}  // namespace kelvor::profile
