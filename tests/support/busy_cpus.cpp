#include "support/busy_cpus.h"

#include <csignal>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace kelvor::test_support {

BusyCpus::BusyCpus() {
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  for (long cpu = 0; cpu < (cpus > 0 ? cpus : 1); ++cpu) {
    const pid_t pid = fork();
    if (pid < 0) {
      this->~BusyCpus();
      throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", "while :; do :; done", static_cast<char*>(nullptr));
      _exit(127);
    }
    spinners_.push_back(pid);
  }
}

BusyCpus::~BusyCpus() {
  for (const pid_t pid : spinners_) kill(pid, SIGKILL);
  for (const pid_t pid : spinners_) waitpid(pid, nullptr, 0);
}

}  // namespace kelvor::test_support
