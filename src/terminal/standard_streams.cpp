#include "terminal/standard_streams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "base/unique_fd.h"

namespace kelvor::terminal {
namespace {

// Whether fd was closed; if so, /dev/null is opened on it (the lowest free number is fd
// itself, as the lower ones are open by now).
bool FillIfClosed(int fd, int flags) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  base::UniqueFd opened(open("/dev/null", flags));
  if (opened.get() == fd) {
    static_cast<void>(opened.Release());  // it is the standard stream now, open for good
  } else if (opened.valid()) {
    dup2(opened.get(), fd);
  }
  return true;
}

}  // namespace

StandardStreams OpenStandardStreams() {
  StandardStreams streams;
  streams.input_closed = FillIfClosed(STDIN_FILENO, O_RDONLY);
  streams.output_closed = FillIfClosed(STDOUT_FILENO, O_WRONLY);
  streams.error_closed = FillIfClosed(STDERR_FILENO, O_WRONLY);
  return streams;
}

}  // namespace kelvor::terminal
