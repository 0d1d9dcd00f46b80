#pragma once

#include <stdexcept>

namespace kelvor::delivery {

// A delivery that did not happen; what() is the line that tells the user why.
class DeliveryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvor::delivery
