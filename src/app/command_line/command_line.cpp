#include "app/command_line/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/display_text.h"

namespace kelvor::command_line {
namespace {

// getopt_long's code for a long option without a short form: past every byte a short option
// can be.
constexpr int kLongOnlyCode = 0x100;

// The usage's and the option list's lines are shorter than this, to fit an 80-column
// terminal.
constexpr std::size_t kUsageWidth = 80;
// The narrowest the option list's help column gets, however long the options' names.
constexpr std::size_t kMinimumHelpWidth = 30;

// An argument as a message shows it: quoted, control bytes as '?', so a stray escape
// sequence in an argument cannot reach the terminal.
std::string Quoted(std::string_view argument) {
  return "'" + base::ShownText(argument, '?') + "'";
}

std::string Spelled(const Option& option) {
  std::string text(option.name);
  if (!option.value_name.empty()) text += " " + std::string(option.value_name);
  if (!option.operands.empty()) text += " " + std::string(option.operands);
  return text;
}

int CodeOf(const Option& option, std::size_t index) {
  return option.short_name != 0 ? static_cast<unsigned char>(option.short_name)
                                : kLongOnlyCode + static_cast<int>(index);
}

const Option* OptionOfCode(std::span<const Option> table, int code) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (CodeOf(table[i], i) == code) return &table[i];
  }
  return nullptr;
}

// The arguments as getopt_long takes them: a writable argv, the program's name first.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::span<const std::string_view> arguments) {
    texts_.emplace_back("kelvor");
    for (const std::string_view argument : arguments) texts_.emplace_back(argument);
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  int Count() const { return static_cast<int>(texts_.size()); }
  char** Vector() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// Why getopt_long refused the long option `argument` ("--name" or "--name=value") that it
// answers without naming: an abbreviation of several options, or no option at all.
std::string UnreadLongOption(std::string_view argument, std::span<const Option> table) {
  const std::string_view name = argument.substr(0, argument.find('='));
  std::string candidates;
  for (const Option& option : table) {
    if (option.name.starts_with(name)) {
      candidates += (candidates.empty() ? "" : ", ") + std::string(option.name);
    }
  }
  if (candidates.find(',') != std::string::npos) {
    return "option " + Quoted(name) + " is ambiguous: " + candidates;
  }
  return "unknown option " + Quoted(name);
}

// getopt_long's tables for the option table: the short options' string and the long options
// (whose names point into long_names).
struct GetoptTables {
  // "-": operands come back in place (code 1), in the order given; ":": a
  // missing value is told apart from an unknown option.
  std::string short_options = "-:";
  std::vector<std::string> long_names;
  std::vector<struct option> long_options;

  explicit GetoptTables(std::span<const Option> table) {
    for (const Option& option : table) {
      long_names.emplace_back(option.name.substr(2));
      if (option.short_name != 0) {
        short_options += option.short_name;
        if (!option.value_name.empty()) short_options += ':';
      }
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
      long_options.push_back({long_names[i].c_str(),
                              table[i].value_name.empty() ? no_argument : required_argument,
                              nullptr, CodeOf(table[i], i)});
    }
    long_options.push_back({nullptr, 0, nullptr, 0});
  }
  GetoptTables(const GetoptTables&) = delete;
  GetoptTables& operator=(const GetoptTables&) = delete;
};

// What the line gives, read one getopt_long answer at a time, and its first mistake by where
// it stands on the line: an operand's is known only at the end.
class LineReading {
 public:
  explicit LineReading(std::span<const Option> table) : table_(table) {}

  // getopt_long's answer for the argument at `at`.
  void Take(int code, int at, std::string_view argument) {
    if (code == 1) {
      TakeOperand(at, optarg);
    } else if (code == ':') {
      const Option* option = OptionOfCode(table_, optopt);
      Note(at, "option " + std::string(option->name) + " needs a value (" +
                   std::string(option->value_name) + ")");
    } else if (code == '?') {
      Note(at, Refusal(argument));
    } else {
      const Option* option = OptionOfCode(table_, code);
      if (line_.given.Has(option->name)) {
        Note(at, "option " + std::string(option->name) + " is given twice");
      } else {
        line_.given.options.emplace_back(option->name, optarg != nullptr ? optarg : "");
      }
    }
  }

  void TakeOperand(int at, const char* operand) {
    if (line_.given.operands.empty()) first_operand_at_ = at;
    line_.given.operands.emplace_back(operand);
  }

  // The mistakes only the whole line shows: operands no option takes, an option without the
  // operands it takes, an option that goes alone given with others. end: the line's end.
  ReadLine Finish(int end) && {
    const auto taker = std::find_if(table_.begin(), table_.end(), [&](const Option& option) {
      return !option.operands.empty() && line_.given.Has(option.name);
    });
    if (taker == table_.end() && !line_.given.operands.empty()) {
      Note(first_operand_at_, "unexpected argument " + Quoted(line_.given.operands.front()));
    }
    if (taker != table_.end() && line_.given.operands.empty()) {
      Note(end, "option " + std::string(taker->name) + " needs " + std::string(taker->operands) +
                    " (one at least)");
    }
    for (const Option& option : table_) {
      if (option.alone && line_.given.Has(option.name) && line_.given.options.size() > 1) {
        Note(end, "option " + std::string(option.name) + " goes alone");
      }
    }
    return std::move(line_);
  }

 private:
  // Why getopt_long refused the argument ('?'): a value for an option that takes none, or an
  // unknown option.
  std::string Refusal(std::string_view argument) const {
    const Option* option = optopt != 0 ? OptionOfCode(table_, optopt) : nullptr;
    if (option != nullptr) return "option " + std::string(option->name) + " takes no value";
    if (optopt != 0) {
      return "unknown option " + Quoted(std::string{'-', static_cast<char>(optopt)});
    }
    return UnreadLongOption(argument, table_);
  }

  // The mistake at `at` is the line's when none came before it.
  void Note(int at, std::string message) {
    if (!line_.mistake || at < mistake_at_) {
      line_.mistake = Mistake{std::move(message)};
      mistake_at_ = at;
    }
  }

  std::span<const Option> table_;
  ReadLine line_;
  int mistake_at_ = 0;
  int first_operand_at_ = 0;
};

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

ReadLine Parse(std::span<const std::string_view> arguments, std::span<const Option> table) {
  const GetoptTables tables(table);
  LineReading reading(table);
  ArgumentVector argv(arguments);
  // getopt_long keeps its place in globals: optind 0 starts a fresh reading, opterr 0 keeps
  // its own messages off the standard error (the caller says what is wrong).
  optind = 0;
  opterr = 0;
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int code = getopt_long(argv.Count(), argv.Vector(), tables.short_options.c_str(),
                                 tables.long_options.data(), nullptr);
    if (code == -1) break;
    reading.Take(code, previous, argv.Vector()[previous]);
  }
  for (int i = optind; i < argv.Count(); ++i) reading.TakeOperand(i, argv.Vector()[i]);
  return std::move(reading).Finish(argv.Count());
}

std::string UsageLine(std::string_view program, std::span<const Option> table) {
  std::string alternatives;
  std::vector<std::string> groups;
  for (const Option& option : table) {
    if (option.alone) {
      alternatives += (alternatives.empty() ? "" : " | ") + Spelled(option);
    } else {
      groups.push_back("[" + Spelled(option) + "]");
    }
  }
  if (!alternatives.empty()) groups.insert(groups.begin(), "[" + alternatives + "]");
  // Wrapped between groups to fit 80 columns, the lines after the first lined up under it.
  const std::string head = "usage: " + std::string(program);
  std::string usage = head;
  std::size_t column = head.size();
  for (const std::string& group : groups) {
    if (column > head.size() && column + 1 + group.size() >= kUsageWidth) {
      usage += "\n" + std::string(head.size(), ' ');
      column = head.size();
    }
    usage += " " + group;
    column += 1 + group.size();
  }
  return usage;
}

std::string OptionList(std::span<const Option> table) {
  const auto spelled = [](const Option& option) {
    const std::string short_form =
        option.short_name != 0 ? std::string{'-', option.short_name, ','} : "   ";
    return short_form + " " + Spelled(option);
  };
  std::size_t width = 0;
  for (const Option& option : table) width = std::max(width, spelled(option).size());
  // A help too long for its column goes on over more lines, broken between words.
  const std::size_t help_column = 2 + width + 2;
  const std::size_t help_width = help_column + kMinimumHelpWidth < kUsageWidth
                                     ? kUsageWidth - 1 - help_column
                                     : kMinimumHelpWidth;
  std::string list;
  for (const Option& option : table) {
    const std::string text = spelled(option);
    std::string line = "  " + text + std::string(width - text.size() + 2, ' ');
    std::size_t used = 0;
    std::string_view rest = option.help;
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      const std::string_view word = rest.substr(0, space);
      if (used > 0 && used + 1 + word.size() > help_width) {
        list += line + "\n";
        line = std::string(help_column, ' ');
        used = 0;
      }
      line += (used > 0 ? " " : "") + std::string(word);
      used += (used > 0 ? 1 : 0) + word.size();
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    list += line + "\n";
  }
  return list;
}

}  // namespace kelvor::command_line
