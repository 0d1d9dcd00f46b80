#pragma once

#include <string>
#include <string_view>

namespace kelvor::base {

// Which bytes a text shown to the user keeps as they are.
enum class ShownBytes {
  kAllButControls,  // all but C0 and DEL: the user's own bytes (paths, arguments), any charset
  kPrintableAscii,  // 0x20-0x7E alone: text from the other side of a connection
};

// The text with every byte that is not kept replaced by stand_in, so no escape sequence or
// other control in it can reach the terminal or break the line it is written on.
std::string ShownText(std::string_view text, char stand_in,
                      ShownBytes kept = ShownBytes::kAllButControls);

}  // namespace kelvor::base
