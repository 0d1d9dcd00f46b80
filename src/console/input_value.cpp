#include "console/input_value.h"

namespace kelvor::console {
namespace {

bool OnlyBlanksAndTabs(std::string_view rest) {
  return rest.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> ReadInputValue(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return std::string{};
  line.remove_prefix(start);

  if (line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return std::string(line.substr(1));
    if (!OnlyBlanksAndTabs(line.substr(close + 1))) return std::nullopt;
    return std::string(line.substr(1, close - 1));
  }

  // A comma always has something after the value: itself.
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  const std::size_t last = line.find_last_not_of(' ');
  return std::string(line.substr(0, last + 1));
}

}  // namespace kelvor::console
