#pragma once

#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace kelvor::test_support {

// A code page 437 locale of the test's own: localedef compiles it into a fresh directory and a
// child finds it there through LOCPATH, so nothing outside the test changes.
class Cp437Locale {
 public:
  static constexpr const char* kName = "en_US.IBM437";

  // Throws std::runtime_error with localedef's output when the locale cannot be made.
  Cp437Locale();

  // The child's environment entries that make kName findable.
  std::vector<std::string> Environment() const;

 private:
  std::string SuppressionsPath() const { return directory_.path() + "/leak-suppressions.txt"; }

  TempDirectory directory_;
};

}  // namespace kelvor::test_support
