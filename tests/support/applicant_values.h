#pragma once

#include <string>
#include <vector>

namespace kelvor::test_support {

// A whole application's twelve values in the form's order; the one in tests/fixtures/SMITH.APP.
inline const std::vector<std::string> kSmithValues = {
    "John",     "Smith",    "12 Main Street", "Springfield", "IL", "The Night Owl",
    "555-0100", "555-0199", "33600",          "FrontDoor",   "",   "Wildcat!"};

// The values with another last name.
inline std::vector<std::string> WithLastName(std::vector<std::string> values,
                                             const std::string& last_name) {
  values[1] = last_name;
  return values;
}

}  // namespace kelvor::test_support
