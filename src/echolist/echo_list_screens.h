#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"
#include "echolist/echo_list.h"
#include "shell/network_settings.h"

namespace kelvor::echolist {

// Entries shown on one page of the echo list, and the row of the first. The header's
// underline is on row 6 and the key prompt on row 21: one blank row is left under the
// underline and above the prompt, so each page reads as a block of its own.
inline constexpr int kEntriesPerPage = 12;
inline constexpr int kFirstEntryRow = 8;

// The wide frame's left side, and the blanks between its sides. The header and the entries
// stand from kTextColumn and must end before the right side.
inline constexpr int kFrameColumn = 5;
inline constexpr int kFrameInnerWidth = 69;
inline constexpr int kTextColumn = 7;
inline constexpr std::string_view kHeaderText =
    "      Send all Areafixes and mail to <NEC Nodenumber>";

// The echo list in its frame, page by page, each ended by a key; then a closing page.
void ViewEchoList(console::Console& console, const std::vector<EchoListEntry>& entries,
                  const shell::NetworkSettings& settings);

// The print-out, every entry as one line, then a notice box ended by a key.
void PrintEchoList(console::Console& console, const std::vector<EchoListEntry>& entries);

}  // namespace kelvor::echolist
