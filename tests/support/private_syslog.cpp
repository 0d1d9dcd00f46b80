#include "support/private_syslog.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/command_run.h"

namespace kelvor::test_support {
namespace {

constexpr char kUnshare[] = "/usr/bin/unshare";

// Run by /bin/sh inside the new mount namespace, with the socket's path and the command as
// its arguments: a /dev of the devices programs use and the socket as `log`, in place of the
// machine's (which holds no log to bind over), then the command.
constexpr char kPrivateDev[] = R"(set -e
dev=$(mktemp -d /tmp/kelvor-dev-XXXXXX)
mount -t tmpfs -o mode=0755 kelvor-dev "$dev"
for node in null zero full random urandom tty; do
  : >"$dev/$node"
  mount --bind "/dev/$node" "$dev/$node"
done
for folder in pts shm; do
  mkdir "$dev/$folder"
  mount --bind "/dev/$folder" "$dev/$folder"
done
# New pseudo-terminals from the devpts bound here: a bound /dev/ptmx would look for its pts
# beside the machine's.
ln -s pts/ptmx "$dev/ptmx"
ln -s /proc/self/fd "$dev/fd"
ln -s /proc/self/fd/0 "$dev/stdin"
ln -s /proc/self/fd/1 "$dev/stdout"
ln -s /proc/self/fd/2 "$dev/stderr"
: >"$dev/log"
mount --bind "$1" "$dev/log"
mount --move "$dev" /dev
rmdir "$dev"
shift
exec "$@"
)";

}  // namespace

PrivateSyslog::PrivateSyslog() {
  std::string pattern = "/tmp/kelvor-syslog-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  ::chmod(directory_.c_str(), 0755);
  socket_path_ = directory_ + "/log";
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path_.c_str(), sizeof(address.sun_path) - 1);
  if (socket_ < 0 ||
      ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    throw std::runtime_error("cannot bind " + socket_path_ + ": " + std::strerror(errno));
  }
  // Programs that run as another account log too.
  ::chmod(socket_path_.c_str(), 0666);
}

PrivateSyslog::~PrivateSyslog() {
  if (socket_ >= 0) ::close(socket_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string PrivateSyslog::Unavailable() {
  const CommandResult probe =
      RunCommand(kUnshare, {"--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                            "mount -t tmpfs kelvor-probe /mnt && umount /mnt"});
  if (probe.status == ExitStatus{.exited = true, .code = 0}) return "";
  return "no private mount namespace with mounts here (unshare --mount as root): " +
         probe.standard_error;
}

std::vector<std::string> PrivateSyslog::Around(const std::vector<std::string>& command) const {
  std::vector<std::string> wrapped = {
      kUnshare,  "--mount", "--propagation", "private", "--",
      "/bin/sh", "-c",      kPrivateDev,     "sh",      socket_path_};
  wrapped.insert(wrapped.end(), command.begin(), command.end());
  return wrapped;
}

void PrivateSyslog::Drain() {
  std::array<char, 8192> datagram{};
  for (;;) {
    const ssize_t size = ::recv(socket_, datagram.data(), datagram.size(), 0);
    if (size < 0) return;
    std::string message(datagram.data(), static_cast<std::size_t>(size));
    // "<13>Dec 25 20:00:00 kelvor[123]: text"
    if (const std::size_t tag_end = message.find("]: "); tag_end != std::string::npos) {
      message.erase(0, tag_end + 3);
    }
    messages_.push_back(std::move(message));
  }
}

std::vector<std::string> PrivateSyslog::Messages() {
  Drain();
  return messages_;
}

std::string PrivateSyslog::WaitForMessage(const std::string& text,
                                          std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    Drain();
    for (const std::string& message : messages_) {
      if (message.find(text) != std::string::npos) return message;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd readable{.fd = socket_, .events = POLLIN, .revents = 0};
    ::poll(&readable, 1, static_cast<int>(left.count()));
  }
}

}  // namespace kelvor::test_support
