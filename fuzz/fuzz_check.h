#pragma once

#include <cstdio>
#include <cstdlib>

namespace kelvor::fuzz {

// A property of the code under test: when it fails, the input is a finding. abort() makes
// libFuzzer save the input as a crash artifact.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace kelvor::fuzz
