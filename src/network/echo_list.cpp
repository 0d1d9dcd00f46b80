#include "network/echo_list.h"

namespace kelvor::network {

std::vector<EchoListEntry> ExampleEchoList() {
  return {
      {"NET_FOOD", "Cooking and Eating"},
      {"NET_FRONT", "Front Door Technical Help"},
  };
}

std::vector<EchoListEntry> EchoListFrom(std::span<const EchoListText> texts) {
  std::vector<EchoListEntry> entries;
  entries.reserve(texts.size());
  for (const EchoListText& text : texts) {
    entries.push_back({std::string(text.tag), std::string(text.description)});
  }
  return entries;
}

std::string PrintOutLine(const EchoListEntry& entry) {
  constexpr std::size_t kTagWidth = 18;
  std::string line = " " + entry.tag;
  line += std::string(entry.tag.size() <= kTagWidth ? kTagWidth - entry.tag.size() : 1, ' ');
  return line + entry.description;
}

std::string PrintOutTitle(const NetworkSettings& settings) {
  if (!settings.network_name) return "Echo list";
  return *settings.network_name + " echo list";
}

}  // namespace kelvor::network
