#include "support/command_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvor::test_support {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

ExitStatus StatusOf(int wait_status) {
  if (WIFEXITED(wait_status))
    return {.exited = true, .code = WEXITSTATUS(wait_status), .signal = 0};
  return {.exited = false, .code = 0, .signal = WTERMSIG(wait_status)};
}

// Reads the two pipes into the result until both are closed or the deadline passes; closes
// them.
void ReadUntilClosed(int standard_output, int standard_error, CommandResult& result,
                     Clock::time_point deadline) {
  std::array<pollfd, 2> streams = {pollfd{standard_output, POLLIN, 0},
                                   pollfd{standard_error, POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&result.standard_output, &result.standard_error};
  while ((streams[0].fd >= 0 || streams[1].fd >= 0) && Clock::now() < deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (poll(streams.data(), streams.size(), static_cast<int>(left.count()) + 1) < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      std::array<char, 4096> buffer{};
      const ssize_t got = read(streams[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(streams[i].fd);
        streams[i].fd = -1;
      }
    }
  }
  for (const pollfd& stream : streams) {
    if (stream.fd >= 0) close(stream.fd);
  }
}

// The end is waited for on a pidfd, with what is left of the bound: true once the child has
// ended and been reaped.
bool WaitForEnd(pid_t pid, Clock::time_point deadline, int& wait_status) {
  const int pid_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pid_fd < 0) return false;
  pollfd end{pid_fd, POLLIN, 0};
  const auto left =
      std::max(std::chrono::milliseconds(0),
               std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
  const bool ended = poll(&end, 1, static_cast<int>(left.count())) == 1;
  close(pid_fd);
  return ended && waitpid(pid, &wait_status, 0) == pid;
}

}  // namespace

CommandResult RunCommand(const std::string& binary, std::vector<std::string> arguments,
                         const std::string& standard_output_file, std::chrono::milliseconds bound,
                         const std::vector<std::string>& added_environment) {
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0) Fail("pipe2");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (standard_output_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, standard_output_file.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::vector<std::string> words = {binary};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "LANG=C.UTF-8",
                                          "LC_ALL=C.UTF-8"};
  environment.insert(environment.end(), added_environment.begin(), added_environment.end());
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    errno = spawned;
    Fail("posix_spawn " + binary);
  }

  CommandResult result;
  const Clock::time_point deadline = Clock::now() + bound;
  ReadUntilClosed(out[0], err[0], result, deadline);
  int wait_status = 0;
  if (WaitForEnd(pid, deadline, wait_status)) {
    result.status = StatusOf(wait_status);
    return result;
  }
  kill(pid, SIGKILL);
  waitpid(pid, &wait_status, 0);
  return result;
}

}  // namespace kelvor::test_support
