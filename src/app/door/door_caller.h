#pragma once

#include <string_view>

#include "app/door/drop_file.h"
#include "app/online/online_session.h"

namespace kelvor::door {

// The caller as the session takes them from the drop file: the real name's last word as the
// last name and the words before it as the first name (one word: the first name), and the
// node.
online::DoorCaller CallerOf(const DropFile& drop_file);

// What a caller whose terminal reads no ANSI gets in place of the screen: one plain line.
inline constexpr std::string_view kNoAnsiNotice =
    "This door draws with ANSI: set your terminal to ANSI and call again.\r\n";

}  // namespace kelvor::door
