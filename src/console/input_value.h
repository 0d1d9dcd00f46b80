#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvor::console {

// The one value InputLine reads from a typed line: leading blanks, tabs and line feeds
// skipped; a quoted value runs to the closing quote (or the end), an unquoted one to the
// first comma (or the end) without its trailing blanks. No value (nullopt) when anything
// but blanks and tabs follows it: the caller asks again.
std::optional<std::string> ReadInputValue(std::string_view line);

}  // namespace kelvor::console
