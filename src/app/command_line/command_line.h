#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading the command line against a table of options, the GNU way (getopt_long): long
// options and their unambiguous abbreviations, the short forms the table gives, "--name VALUE" or
// "--name=VALUE", "--" ending the options. A program's table says what it accepts; the reader
// knows nothing of what the options mean.
namespace kelvor::command_line {

// One option: "--name" alone (a switch), or "--name VALUE" and "--name=VALUE" when it has a
// value name.
struct Option {
  std::string_view name;        // with its two dashes: "--help"
  char short_name = 0;          // 'h' for "-h"; 0 for none
  std::string_view value_name;  // the value as the help shows it ("FILE"); empty for a switch
  std::string_view help;        // one line for the help text
  bool alone = false;           // valid only as the one option (--help, --version)
  // The operands it takes, as the help shows them ("DIR..."): with it given, the arguments
  // that are no options are its operands, one at least. Empty: it takes none.
  std::string_view operands = "";
};

// The options given, in the order given, each under its table name (an abbreviation or a
// short form is read as the option it stands for) with its value (empty for a switch).
struct GivenOptions {
  std::vector<std::pair<std::string_view, std::string>> options;
  std::vector<std::string> operands;  // for the option that takes them

  bool Has(std::string_view name) const;
  // The option's value; null when it was not given.
  const std::string* Value(std::string_view name) const;
  bool Empty() const { return options.empty(); }
};

// Why a command line cannot be read, said for the user ("unknown option '--fast'").
struct Mistake {
  std::string message;
};

// What the reader found: every option it could read, and the first mistake, if any. The
// options are read past a mistake so that a --help anywhere can still be answered.
struct ReadLine {
  GivenOptions given;
  std::optional<Mistake> mistake;
};

// Reads the arguments that follow the program's name. Every argument must be an option of
// the table, or an operand (before or after "--") of the one option given that takes them, each
// given at most once, a switch without a value, any other with one; an option marked `alone` must
// be the only one.
ReadLine Parse(std::span<const std::string_view> arguments, std::span<const Option> table);

// "usage: kelvor [--help | --version] [--send FILE]": the options marked `alone` as
// alternatives, then each other option with its value name; wrapped to 79 columns, without
// a line end after the last line.
std::string UsageLine(std::string_view program, std::span<const Option> table);

// The table as the help lists it: one option a line, its short form, name and value name,
// then its help, the helps lined up; a help too long for 79 columns goes on over more lines,
// lined up too.
std::string OptionList(std::span<const Option> table);

}  // namespace kelvor::command_line
