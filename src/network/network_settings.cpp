#include "network/network_settings.h"

#include "network/settings_table.h"

namespace kelvor::network {

std::string NetworkSettings::Expand(std::string_view text) const {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    bool replaced = false;
    // Tokens are bracketed, so none is the start of another: the first that matches is it.
    for (const Setting& setting : kSettings) {
      const std::string* value = text[pos] == '<' ? ValueOf(*this, setting) : nullptr;
      if (value == nullptr) continue;
      for (const std::string_view token : setting.tokens) {
        if (!token.empty() && text.substr(pos, token.size()) == token) {
          out += *value;
          pos += token.size();
          replaced = true;
          break;
        }
      }
      if (replaced) break;
    }
    if (!replaced) out += text[pos++];
  }
  return out;
}

}  // namespace kelvor::network
