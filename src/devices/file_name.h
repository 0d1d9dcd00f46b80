#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvor::console {

// The longest name OpenOutput accepts, in characters.
inline constexpr std::size_t kMaxFileNameLength = 129;

// What the name checks make of a name given to OpenOutput.
struct CheckedFileName {
  int error = 0;          // the error number that refuses the name; 0 when it is accepted
  std::string host_name;  // the accepted name as the file system stores it (UTF-8)
};

// The name checks: a name in code page 437 becomes the name of a file in the current
// directory, letters a-z in upper case, or is refused with 52 (empty), 64 (a rule broken)
// or 68 (a drive prefix: there are no drives). Pure: the file system is not consulted.
CheckedFileName CheckFileName(std::string_view name);

}  // namespace kelvor::console
