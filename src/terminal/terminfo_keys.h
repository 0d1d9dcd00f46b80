#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelvor::console {

// The key strings terminfo gives for the running terminal (after setupterm), each with the
// PC key string it stands for; "" for a key the poll drops.
std::vector<std::pair<std::string, std::string>> TerminfoKeys();

}  // namespace kelvor::console
