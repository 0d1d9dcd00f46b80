#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/cp437_locale.h"
#include "support/program_on_terminal.h"

// The kinds of terminal the program is checked on, and what a child needs to run on each.
namespace kelvor::test_support {

struct TerminalType {
  const char* name;
  const char* term;
  Brights brights;
  WireCharset charset;
};

inline void PrintTo(const TerminalType& type, std::ostream* out) {
  *out << type.name;
}

// 16 colours and more: brights as palette colours 8-15. The Linux console: 8 colours, brights
// through bold. A terminal set to code page 437, the locale's code set.
inline const std::vector<TerminalType>& TerminalTypes() {
  static const std::vector<TerminalType> types = {
      {"Xterm256", "xterm-256color", Brights::kPalette, WireCharset::kUtf8},
      {"Linux", "linux", Brights::kBold, WireCharset::kUtf8},
      {"Cp437", "xterm-256color", Brights::kPalette, WireCharset::kCp437},
  };
  return types;
}

// A terminal type set up for a child: the locale it needs made, the options filled in.
class TerminalSetup {
 public:
  explicit TerminalSetup(const TerminalType& type) : type_(type) {
    if (type.charset == WireCharset::kCp437) locale_.emplace();
  }

  // The options for a child on this terminal; more environment entries added to them.
  PtyOptions Options(std::vector<std::string> environment = {}) const {
    PtyOptions options;
    options.term = type_.term;
    if (locale_) {
      options.locale = Cp437Locale::kName;
      for (std::string& entry : locale_->Environment()) environment.push_back(std::move(entry));
    }
    options.extra_environment = std::move(environment);
    return options;
  }
  const TerminalType& type() const { return type_; }

 private:
  TerminalType type_;
  std::optional<Cp437Locale> locale_;
};

}  // namespace kelvor::test_support
