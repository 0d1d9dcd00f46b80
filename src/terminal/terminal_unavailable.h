#pragma once

#include <stdexcept>

namespace kelvor::terminal {

// There is no terminal to show the screen on.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvor::terminal
