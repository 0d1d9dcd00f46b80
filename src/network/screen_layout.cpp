#include "network/screen_layout.h"

#include <algorithm>

namespace kelvor::network {

int CentredColumn(std::size_t width) {
  constexpr auto kWidth = static_cast<std::size_t>(kScreenWidth);
  return 1 + static_cast<int>((kWidth - std::min(width, kWidth)) / 2);
}

std::string CreditLine(const NetworkSettings& settings) {
  return " KELVOR Application Creator - " + settings.credit_author + " ";
}

}  // namespace kelvor::network
