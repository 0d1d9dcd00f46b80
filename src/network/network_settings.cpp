#include "network/network_settings.h"

#include <array>
#include <utility>

namespace kelvor::network {

std::string NetworkSettings::Expand(std::string_view text) const {
  const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 8> tokens = {{
      {"<YOURNET>", &network_name},
      {"<Echo Coord.>", &echo_coordinator},
      {"<Your NEC's BBS>", &coordinator_bbs},
      {"<NECs BBS>", &coordinator_bbs},
      {"<NECs Node Number>", &coordinator_node},
      {"<NEC Nodenumber>", &coordinator_node},
      {"<NECs Nodenumber>", &coordinator_node},
      {"<NECs BBS Phone Number>", &coordinator_phone},
  }};
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    bool replaced = false;
    if (text[pos] == '<') {
      for (const auto& [token, value] : tokens) {
        if (value->has_value() && text.substr(pos, token.size()) == token) {
          out += **value;
          pos += token.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[pos++];
  }
  return out;
}

}  // namespace kelvor::network
