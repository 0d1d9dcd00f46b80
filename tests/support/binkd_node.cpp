#include "support/binkd_node.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/cups_server.h"
#include "support/loopback_socket.h"
#include "support/temp_directory.h"

namespace kelvor::test_support {
namespace {

namespace fs = std::filesystem;

constexpr char kBinkd[] = "/usr/sbin/binkd";
constexpr int kPortTries = 10;
// The example configuration of docs/COORDINATORS.md, and the folder its paths are under.
constexpr char kBinkdExample[] = KELVOR_BINKD_EXAMPLE;
constexpr char kExampleFolders[] = "/var/spool/ftn";

// A port nothing listens on at the moment of asking.
int FreePort() {
  int port = 0;
  close(BoundLoopbackSocket(port));
  return port;
}

std::string MakeTempDirectory() {
  std::string pattern = "/tmp/kelvor-binkd-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// binkd takes a node's address with its domain.
std::string WithDomain(const std::string& address) {
  return address + "@fidonet";
}

}  // namespace

bool PortIsFree(const std::string& host, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return free;
}

BinkdNode::BinkdNode() : BinkdNode(Options{}) {}

BinkdNode::BinkdNode(Options options)
    : options_(std::move(options)), directory_(MakeTempDirectory()) {
  for (const char* folder : {"outb", "inb", "inb-nonsecure", "inb-partial"}) {
    fs::create_directory(directory_ + "/" + folder);
  }
  const int tries = options_.port != 0 ? 1 : kPortTries;
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (StartOn(options_.port != 0 ? options_.port : FreePort())) return;
  }
  const std::string log = Log();
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
  throw std::runtime_error("binkd did not start listening; its log:\n" + log);
}

BinkdNode::~BinkdNode() {
  Stop();
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

// The example configuration the guide shows, made this node's: its folders under the
// temporary directory, the options' names and address, listening on the loopback port. What
// only a test needs (the log of everything, the pid file, the passwords) follows it.
std::string BinkdNode::Configuration(int port) const {
  std::ifstream example(kBinkdExample);
  if (!example) throw std::runtime_error(std::string("cannot read ") + kBinkdExample);
  std::ostringstream out;
  for (std::string line; std::getline(example, line);) {
    for (std::size_t at; (at = line.find(kExampleFolders)) != std::string::npos;) {
      line.replace(at, std::string_view(kExampleFolders).size(), directory_);
    }
    if (line.starts_with("address ")) {
      line = "address " + WithDomain(options_.address);
    } else if (line.starts_with("sysname ")) {
      line = "sysname \"" + options_.system_name + "\"";
    } else if (line.starts_with("sysop ")) {
      line = "sysop \"" + options_.sysop + "\"";
    } else if (line.starts_with("#listen ")) {
      line = "listen " + options_.host + ":" + std::to_string(port);
    }
    out << line << "\n";
  }
  out << "log " << directory_ << "/binkd.log\n"
      << "loglevel 10\nconlog 0\n"
      << "pid-file " << directory_ << "/binkd.pid\n";
  for (const auto& [address, password] : options_.passwords) {
    out << "node " << WithDomain(address) << " - " << password << "\n";
  }
  return out.str();
}

bool BinkdNode::StartOn(int port) {
  port_ = port;
  const std::string config = directory_ + "/binkd.cfg";
  {
    std::ofstream out(config);
    out << Configuration(port);
  }
  std::string program = kBinkd;
  std::string server_only = "-s";
  std::string config_arg = config;
  char* argv[] = {program.data(), server_only.data(), config_arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string output = directory_ + "/binkd.out";
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawn(&pid_, kBinkd, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + std::string(kBinkd) +
                             " (is binkd installed? scripts/install-deps.sh --test)");
  }
  // Listening shows in its log; it exits when the port is taken after all.
  const std::string listening = "listen on " + options_.host + ":" + std::to_string(port);
  bool exited = false;
  const bool listens = WaitFor([&] {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) exited = true;
    return exited || Log().find(listening) != std::string::npos;
  });
  if (exited) pid_ = -1;
  if (listens && !exited) return true;
  Stop();
  return false;
}

void BinkdNode::Stop() {
  if (pid_ < 0) return;
  // binkd's server manager ends its sessions' processes with it on SIGTERM.
  kill(pid_, SIGTERM);
  int status = 0;
  if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(5))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

std::map<std::string, std::string> BinkdNode::NonSecureInbound() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(NonSecureInboundPath())) {
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  }
  return files;
}

std::vector<std::string> BinkdNode::OtherInbounds() const {
  std::vector<std::string> names;
  for (const char* folder : {"inb", "inb-partial"}) {
    for (const auto& entry : fs::directory_iterator(directory_ + "/" + folder)) {
      names.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  return names;
}

std::string BinkdNode::NonSecureInboundPath() const {
  return directory_ + "/inb-nonsecure";
}

std::string BinkdNode::Log() const {
  return ReadFileBytes(directory_ + "/binkd.log") + ReadFileBytes(directory_ + "/binkd.out");
}

}  // namespace kelvor::test_support
