// A job-control shell of one job, for the stop signals on a terminal: the program given as
// the arguments runs in a process group of its own in the terminal's foreground, under this
// process in the same session, so that a stop signal stops it (in a group with no such
// parent the system would discard the stop). When the job stops, the terminal comes back to
// this process, which says so on it as a shell does ("[1]+  Stopped by SIGTSTP"), waits for a
// line typed (the user's "fg"), and puts the job back in the foreground with SIGCONT. Like
// a plain shell (sh, not an interactive bash) it leaves the terminal's modes as the job left
// them. Ends with the job's status, 128 + n for a signal.
//
// Started as the session leader with the terminal as its controlling terminal and its
// standard streams.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCannotRun = 126;

void Say(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = write(STDOUT_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The terminal's foreground given to a process group; this process's own moves to the
// background meanwhile, so SIGTTOU (ignored) must not stop it.
void GiveForeground(pid_t group) {
  while (tcsetpgrp(STDIN_FILENO, group) != 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return kCannotRun;
  // A shell's own dispositions: the terminal's stop signals do not stop it.
  for (const int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU}) std::signal(signal_number, SIG_IGN);

  const pid_t job = fork();
  if (job < 0) return kCannotRun;
  if (job == 0) {
    // Both sides set the group and the foreground, so neither waits for the other.
    setpgid(0, 0);
    GiveForeground(getpid());
    for (const int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU}) {
      std::signal(signal_number, SIG_DFL);
    }
    execv(argv[1], argv + 1);
    _exit(127);
  }
  setpgid(job, job);
  GiveForeground(job);

  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      return kCannotRun;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (!WIFSTOPPED(status)) continue;

    GiveForeground(getpgrp());
    const char* name = sigabbrev_np(WSTOPSIG(status));
    // From the line's start even where the terminal's modes do not add the carriage return.
    Say(std::string("\r\n[1]+  Stopped by SIG") + (name != nullptr ? name : "?") + "\r\n");
    char line[256];
    while (read(STDIN_FILENO, line, sizeof line) < 0 && errno == EINTR) {
    }
    GiveForeground(job);
    kill(-job, SIGCONT);
  }
}
