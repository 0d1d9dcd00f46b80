#include "network/settings_table.h"

#include <stdexcept>

namespace kelvor::network {

const Setting* FindSetting(std::string_view name) {
  for (const Setting& setting : kSettings) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

const std::string* ValueOf(const NetworkSettings& settings, const Setting& setting) {
  if (const auto* optional = std::get_if<OptionalTextMember>(&setting.member)) {
    const std::optional<std::string>& value = settings.**optional;
    return value ? &*value : nullptr;
  }
  return &(settings.*std::get<TextMember>(setting.member));
}

void SetValue(NetworkSettings& settings, const Setting& setting, std::string value) {
  if (const auto* optional = std::get_if<OptionalTextMember>(&setting.member)) {
    settings.** optional = std::move(value);
  } else {
    settings.*std::get<TextMember>(setting.member) = std::move(value);
  }
}

NetworkSettings SettingsWith(std::span<const GivenValue> values) {
  NetworkSettings settings;
  for (const GivenValue& given : values) {
    const Setting* setting = FindSetting(given.name);
    // The profile compiler writes its values from this same table.
    if (setting == nullptr) throw std::logic_error("no setting " + std::string(given.name));
    if (given.value) SetValue(settings, *setting, std::string(*given.value));
  }
  return settings;
}

}  // namespace kelvor::network
