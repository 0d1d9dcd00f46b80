#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kelvor::delivery {

// A delivery that did not happen, or not wholly; what() is the line that tells the user why.
class DeliveryError : public std::runtime_error {
 public:
  explicit DeliveryError(const std::string& line, std::vector<std::string> taken = {})
      : std::runtime_error(line), taken_(std::move(taken)) {}
  // The files the other side confirmed (M_GOT) before the end: it holds them.
  const std::vector<std::string>& taken() const { return taken_; }

 private:
  std::vector<std::string> taken_;
};

}  // namespace kelvor::delivery
