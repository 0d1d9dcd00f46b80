#include "delivery/link.h"

namespace kelvor::delivery {

std::string WaitText(std::chrono::milliseconds wait) {
  const long long count = wait.count();
  if (count % 1000 != 0) return std::to_string(count) + " milliseconds";
  return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
}

}  // namespace kelvor::delivery
