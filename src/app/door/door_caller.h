#pragma once

#include <chrono>
#include <string_view>

#include "app/door/drop_file.h"
#include "app/online/online_session.h"

namespace kelvor::door {

// The caller as the session takes them from the drop file: the real name's last word as the
// last name and the words before it as the first name (one word: the first name), and the
// node.
online::DoorCaller CallerOf(const DropFile& drop_file);

// How long the door's session may last: the online time limit, or the caller's minutes left
// on the BBS where they are fewer (the BBS ends their call then anyway).
std::chrono::milliseconds SessionTimeLimit(const DropFile& drop_file,
                                           std::chrono::milliseconds online_limit);

// What a caller whose terminal reads no ANSI gets in place of the screen: one plain line.
inline constexpr std::string_view kNoAnsiNotice =
    "This door draws with ANSI: set your terminal to ANSI and call again.\r\n";

}  // namespace kelvor::door
