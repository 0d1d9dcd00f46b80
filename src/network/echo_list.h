#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/network_settings.h"

namespace kelvor::network {

// One echo (message area) of the network. Texts are code page 437.
struct EchoListEntry {
  std::string tag;
  std::string description;

  bool operator==(const EchoListEntry&) const = default;
};

// An entry as the generated profile source lists it: code page 437 text.
struct EchoListText {
  std::string_view tag;
  std::string_view description;
};

std::vector<EchoListEntry> EchoListFrom(std::span<const EchoListText> texts);

// The two entries that show the format: the echo list of a network that supplies none.
std::vector<EchoListEntry> ExampleEchoList();

// An entry as one line of the print-out (and of the screen): one blank, the tag padded
// to 18 characters, then the description from the 20th character (right after a tag of
// exactly 18). A longer tag is kept whole and followed by one blank. In the echo list's frame
// of 68 columns that leaves 49 characters of description after a tag of up to 18, and 66
// less the tag's length after a longer one.
std::string PrintOutLine(const EchoListEntry& entry);

// The print-out's name in the printer's queue: "TamarackNet echo list", or "Echo list" for a
// network without a name.
std::string PrintOutTitle(const NetworkSettings& settings);

}  // namespace kelvor::network
