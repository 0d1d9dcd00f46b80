#include "app/command_line/command_line.h"

#include <algorithm>

namespace kelvor::command_line {
namespace {

const Option* Find(std::span<const Option> table, std::string_view name) {
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const Option& o) { return o.name == name; });
  return found == table.end() ? nullptr : &*found;
}

// An argument as a message shows it: quoted, control bytes as '?', so a stray escape
// sequence in an argument cannot reach the terminal.
std::string Quoted(std::string_view argument) {
  std::string shown = "'";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  return shown + "'";
}

std::string Spelled(const Option& option) {
  std::string text(option.name);
  if (!option.value_name.empty()) text += " " + std::string(option.value_name);
  return text;
}

}  // namespace

bool GivenOptions::Has(std::string_view name) const {
  return Value(name) != nullptr;
}

const std::string* GivenOptions::Value(std::string_view name) const {
  for (const auto& [given, value] : options) {
    if (given == name) return &value;
  }
  return nullptr;
}

std::variant<GivenOptions, Mistake> Parse(std::span<const std::string_view> arguments,
                                          std::span<const Option> table) {
  GivenOptions given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!argument.starts_with("--") || argument == "--") {
      return Mistake{"unexpected argument " + Quoted(argument)};
    }
    const std::size_t equals = argument.find('=');
    const Option* option = Find(table, argument.substr(0, equals));
    if (option == nullptr) {
      return Mistake{"unknown option " + Quoted(argument.substr(0, equals))};
    }
    if (given.Has(option->name)) {
      return Mistake{"option " + std::string(option->name) + " is given twice"};
    }
    std::string value;
    if (option->value_name.empty()) {
      if (equals != std::string_view::npos) {
        return Mistake{"option " + std::string(option->name) + " takes no value"};
      }
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return Mistake{"option " + std::string(option->name) + " needs a value (" +
                     std::string(option->value_name) + ")"};
    }
    given.options.emplace_back(option->name, std::move(value));
  }
  for (const auto& [name, value] : given.options) {
    if (Find(table, name)->alone && given.options.size() > 1) {
      return Mistake{"option " + std::string(name) + " goes alone"};
    }
  }
  return given;
}

std::string UsageLine(std::string_view program, std::span<const Option> table) {
  std::string alternatives;
  std::string others;
  for (const Option& option : table) {
    if (option.alone) {
      alternatives += (alternatives.empty() ? "" : " | ") + Spelled(option);
    } else {
      others += " [" + Spelled(option) + "]";
    }
  }
  std::string line = "usage: " + std::string(program);
  if (!alternatives.empty()) line += " [" + alternatives + "]";
  return line + others;
}

std::string OptionList(std::span<const Option> table) {
  std::size_t width = 0;
  for (const Option& option : table) width = std::max(width, Spelled(option).size());
  std::string list;
  for (const Option& option : table) {
    const std::string spelled = Spelled(option);
    list += "  " + spelled + std::string(width - spelled.size() + 2, ' ') +
            std::string(option.help) + "\n";
  }
  return list;
}

}  // namespace kelvor::command_line
