#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"
#include "network/echo_list.h"
#include "network/network_settings.h"

namespace kelvor::echolist {

// Entries shown on one page of the echo list, and the row of the first. The header's
// underline is on row 6 and the key prompt on row 21: one blank row is left under the
// underline and above the prompt, so each page reads as a block of its own.
inline constexpr int kEntriesPerPage = 12;
inline constexpr int kFirstEntryRow = 8;

// The echo list in its frame, page by page, each ended by a key; then a closing page.
void ViewEchoList(console::Console& console, const std::vector<network::EchoListEntry>& entries,
                  const network::NetworkSettings& settings);

// The print-out, every entry as one line, then a notice box ended by a key.
void PrintEchoList(console::Console& console, const std::vector<network::EchoListEntry>& entries);

// In place of the print-out where the printer is not the user's (online): the notice box
// saying so, ended by a key.
void ShowPrintingUnavailable(console::Console& console);

}  // namespace kelvor::echolist
