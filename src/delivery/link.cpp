#include "delivery/link.h"

namespace kelvor::delivery {

std::string WaitText(std::chrono::milliseconds wait) {
  const long long count = wait.count();
  if (count % 1000 != 0) return std::to_string(count) + " milliseconds";
  if (count % 60'000 == 0 && count >= 60'000) {
    return std::to_string(count / 60'000) + (count == 60'000 ? " minute" : " minutes");
  }
  return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
}

std::string Step::TimedOutLine(std::string_view peer, std::string_view doing) const {
  const std::string during = doing.empty() ? "" : " (" + std::string(doing) + ")";
  if (times_->send_deadline <= deadline_) {
    return "the send to " + std::string(peer) + " did not finish within " + WaitText(times_->send) +
           during;
  }
  return std::string(peer) + " did not answer within " + WaitText(times_->step) + during;
}

}  // namespace kelvor::delivery
