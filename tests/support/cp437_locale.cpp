#include "support/cp437_locale.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kelvor::test_support {
namespace {

// The C library keeps the LOCPATH list it splits up for a program's whole life; a
// sanitized child would report that as a leak of its own on the terminal at the end.
constexpr const char* kLocPathLeak = "leak:__argz_add_sep\n";

}  // namespace

Cp437Locale::Cp437Locale() {
  const std::string target = directory_.path() + "/" + kName;
  const std::string log = directory_.path() + "/localedef.log";
  const std::string command = "localedef -i en_US -f IBM437 '" + target + "' >'" + log + "' 2>&1";
  // localedef's status also counts warnings about the character map, so what counts is
  // whether the character classes came out.
  [[maybe_unused]] const int status = std::system(command.c_str());
  if (!std::filesystem::exists(target + "/LC_CTYPE")) {
    throw std::runtime_error("localedef made no code page 437 locale:\n" + ReadFileBytes(log));
  }
  std::ofstream(SuppressionsPath()) << kLocPathLeak;
}

std::vector<std::string> Cp437Locale::Environment() const {
  return {"LOCPATH=" + directory_.path(),
          "LSAN_OPTIONS=print_suppressions=0:suppressions=" + SuppressionsPath()};
}

}  // namespace kelvor::test_support
