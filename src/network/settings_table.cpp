#include "network/settings_table.h"

#include <stdexcept>

namespace kelvor::network {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<std::string> CheckProfileVersion(std::string_view value) {
  if (!IsDigit(value.front())) return "a version starts with a digit, as 2026-12-01 does";
  for (const char c : value) {
    if (!IsLetterOrDigit(c) && std::string_view(".+~-").find(c) == std::string_view::npos) {
      return "a version holds only letters, digits and . + ~ -, as 2026-12-01 does";
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckContact(std::string_view value) {
  const std::string_view form = "write it as Name <address>, as Jane Doe <jane@example.org>";
  const std::size_t open = value.find('<');
  if (open == std::string_view::npos || !value.ends_with('>')) return std::string(form);
  const std::string_view name = value.substr(0, open);
  const std::string_view address = value.substr(open + 1, value.size() - open - 2);
  const std::size_t at = address.find('@');
  if (name.find_first_not_of(' ') == std::string_view::npos ||
      name.find_first_of("<>,\"") != std::string_view::npos || at == 0 ||
      at == std::string_view::npos ||
      address.find_first_of("<>@, ", at + 1) != std::string_view::npos ||
      address.substr(0, at).find_first_of("<>, ") != std::string_view::npos ||
      address.find('.', at) == std::string_view::npos || address.ends_with('.')) {
    return std::string(form);
  }
  return std::nullopt;
}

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
