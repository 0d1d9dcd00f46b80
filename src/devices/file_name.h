#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/error_code.h"

namespace kelvor::devices {

// The longest name OpenOutput accepts, in characters.
inline constexpr std::size_t kMaxFileNameLength = 129;

// What the name checks make of a name given to OpenOutput.
struct CheckedFileName {
  std::optional<console::ErrorCode> error;  // what refuses the name; none when it is accepted
  std::string host_name;  // the accepted name as the file system stores it (UTF-8)
};

// The name rule's letters: a name in code page 437 with every small letter made a capital,
// a-z and the code page's accented ones alike. A letter whose capital the code page holds
// takes it (ü Ü, é É, ñ Ñ); one without (â, è, ÿ) takes the plain capital (A, E, Y), as the
// PC's own file system stores them. Everything else stays as it is.
[[nodiscard]] std::string UpperCaseFileName(std::string_view name);

// The name checks: a name in code page 437 becomes the name of a file in the current
// directory, its letters in upper case (UpperCaseFileName), or is refused: a bad file name or
// number (empty), a bad file name (a rule broken) or device unavailable (a drive prefix: there are
// no drives). Pure: the file system is not consulted.
[[nodiscard]] CheckedFileName CheckFileName(std::string_view name);

}  // namespace kelvor::devices
