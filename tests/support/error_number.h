#pragma once

#include <optional>

#include "console/error_code.h"

namespace kelvor::test_support {

// The number of what a step that can fail gave back, 0 when it succeeded: the tests state
// errors by the numbers the reports show.
inline int NumberOf(const std::optional<console::ErrorCode>& error) {
  return error ? console::ErrorNumber(*error) : 0;
}
inline int NumberOf(const std::optional<console::RaisedError>& failure) {
  return failure ? console::ErrorNumber(failure->code) : 0;
}

}  // namespace kelvor::test_support
