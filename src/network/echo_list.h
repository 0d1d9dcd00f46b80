#pragma once

#include <string>
#include <vector>

#include "network/network_settings.h"

namespace kelvor::network {

// One echo (message area) of the network. Texts are code page 437.
struct EchoListEntry {
  std::string tag;
  std::string description;

  bool operator==(const EchoListEntry&) const = default;
};

// The two entries that show the format: the echo list of a network that supplies none.
std::vector<EchoListEntry> ExampleEchoList();

// An entry as one line of the print-out (and of the screen): one blank, the tag padded
// to 18 characters, then the description from the 20th character. A longer tag is kept
// whole and followed by one blank.
std::string PrintOutLine(const EchoListEntry& entry);

// The print-out's name in the printer's queue: "TamarackNet echo list", or "Echo list" for a
// network without a name.
std::string PrintOutTitle(const NetworkSettings& settings);

}  // namespace kelvor::network
