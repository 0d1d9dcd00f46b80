#pragma once

#include <string>
#include <vector>

namespace kelvor::echolist {

// One echo (message area) of the network. Texts are code page 437.
struct EchoListEntry {
  std::string tag;
  std::string description;
};

// The echo list this program was built with; the two example entries when the network
// supplies none.
const std::vector<EchoListEntry>& BuiltInEchoList();

// An entry as one line of the print-out (and of the screen): one blank, the tag padded
// to 18 characters, then the description from the 20th character. A longer tag is kept
// whole and followed by one blank.
std::string PrintOutLine(const EchoListEntry& entry);

}  // namespace kelvor::echolist
