#include "support/cp437_locale.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kelvor::test_support {
namespace {

// With LOCPATH set, the C library's newlocale() loses the list it splits LOCPATH into
// whenever the answer is the C locale, as it is for the newlocale(..., "POSIX", ...) that
// libp11-kit (loaded with libcups) makes when it loads; a sanitized child would report that
// as a leak of its own on the terminal at the end. The frame is named argz_add_sep from the
// C library's symbol table and __argz_add_sep from its debugging symbols: the pattern matches
// a part of the name, so it holds either way.
constexpr const char* kLocPathLeak = "leak:argz_add_sep\n";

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
