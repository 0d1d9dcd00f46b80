#pragma once

#include <optional>
#include <string>
#include <string_view>

// The checks of the settings that sending an application uses: the reason a value is
// refused, or nothing for one that is fine.
namespace kelvor::network {

// A node's or point's address: zone:net/node or zone:net/node.point.
std::optional<std::string> CheckFtnAddressValue(std::string_view value);

// Where a binkp node answers: host or host:port.
std::optional<std::string> CheckBinkpHostValue(std::string_view value);

}  // namespace kelvor::network
