#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvor::fuzz {

// Whether a string is one the keyboard poll may return: one character (1-255), or
// character 0 and the scan code of a key the PC keyboard has (keys::kUnmappable included,
// Ctrl-Break not: the decoder never makes it).
bool IsPcKey(std::string_view key);

// The scan codes of the extended PC key strings, keys::kUnmappable's included.
const std::vector<unsigned char>& ExtendedScanCodes();

}  // namespace kelvor::fuzz
