#include "profile/profile_source.h"

#include <cstdio>
#include <optional>
#include <string_view>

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

std::string Optional(const std::optional<std::string>& value) {
  return value ? Literal(*value) : "std::nullopt";
}

}  // namespace

std::string ProfileSource(const network::NetworkProfile& profile) {
  const network::NetworkSettings& s = profile.settings;
  std::string source =
      "// Generated from a network profile folder by kelvor_profile_compiler at build time.\n"
      "// Edit the profile, not this file.\n"
      "#include <optional>\n\n"
      "#include \"network/network_profile.h\"\n\n"
      "namespace kelvor::network {\n\n"
      "const NetworkProfile& BuiltInProfile() {\n"
      "  static const NetworkProfile profile{\n"
      "      .settings =\n"
      "          {\n";
  source += "              .network_name = " + Optional(s.network_name) + ",\n";
  source += "              .echo_coordinator = " + Optional(s.echo_coordinator) + ",\n";
  source += "              .coordinator_bbs = " + Optional(s.coordinator_bbs) + ",\n";
  source += "              .coordinator_node = " + Optional(s.coordinator_node) + ",\n";
  source += "              .coordinator_phone = " + Optional(s.coordinator_phone) + ",\n";
  source += "              .credit_author = " + Literal(s.credit_author) + ",\n";
  source += "          },\n      .echo_list =\n          {\n";
  for (const network::EchoListEntry& entry : profile.echo_list) {
    source += "              {" + Literal(entry.tag) + ", " + Literal(entry.description) + "},\n";
  }
  source +=
      "          },\n"
      "  };\n"
      "  return profile;\n"
      "}\n\n"
      "}  // namespace kelvor::network\n";
  return source;
}

}  // namespace kelvor::profile
