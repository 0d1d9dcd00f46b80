#pragma once

#include <sys/types.h>

#include <vector>

namespace kelvor::test_support {

// A machine kept busy: a process spinning on every CPU (a shell's endless loop) for as long as
// this lives, so that servers and programs are slow to get their turn, as under load.
class BusyCpus {
 public:
  BusyCpus();
  ~BusyCpus();
  BusyCpus(const BusyCpus&) = delete;
  BusyCpus& operator=(const BusyCpus&) = delete;

 private:
  std::vector<pid_t> spinners_;
};

}  // namespace kelvor::test_support
