#include "support/cups_server.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support/temp_directory.h"

namespace kelvor::test_support {
namespace {

namespace fs = std::filesystem;

constexpr char kCupsd[] = "/usr/sbin/cupsd";
// cups-exec, which cupsd runs every backend through.
constexpr char kCupsDaemonHelpers[] = "/usr/lib/cups/daemon";
constexpr char kBackendScheme[] = "kelvortest";
constexpr auto kStartBound = std::chrono::seconds(10);

std::string MakeTempDirectory(const char* prefix) {
  // Under /tmp, not TMPDIR: a local socket's path must stay short.
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void WriteFile(const std::string& path, const std::string& text, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

sockaddr_un SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  path.copy(address.sun_path, path.size());
  return address;
}

bool Accepts(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = SocketAddress(path);
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// A bound local socket, listening when backlog is given.
int BoundSocket(const std::string& path, int backlog) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = SocketAddress(path);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      (backlog > 0 && listen(fd, backlog) != 0)) {
    close(fd);
    throw std::runtime_error("cannot set up socket " + path);
  }
  return fd;
}

struct CloseConnection {
  void operator()(http_t* connection) const { httpClose(connection); }
};
struct DeleteIpp {
  void operator()(ipp_t* message) const { ippDelete(message); }
};
using Response = std::unique_ptr<ipp_t, DeleteIpp>;

std::unique_ptr<http_t, CloseConnection> ConnectTo(const std::string& socket_path) {
  std::unique_ptr<http_t, CloseConnection> connection(httpConnect2(
      socket_path.c_str(), ippPort(), nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr));
  if (!connection) throw std::runtime_error("cannot connect to the test server");
  return connection;
}

std::string PrinterUri(const std::string& name) {
  return "ipp://localhost/printers/" + name;
}

ipp_t* NewRequest(ipp_op_t operation, const std::string& uri) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

Response Ask(const std::string& socket_path, ipp_t* request, const char* resource) {
  const auto connection = ConnectTo(socket_path);
  Response response(cupsDoRequest(connection.get(), request, resource));
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    throw std::runtime_error(std::string("test server refused ") +
                             ippOpString(ippGetOperation(request)) + ": " + cupsLastErrorString());
  }
  return response;
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

CupsServer::CupsServer() : directory_(MakeTempDirectory("kelvor-cups")) {
  socket_path_ = directory_ + "/cups.sock";
  // A default destination named in the environment would be asked of this server in place
  // of the server's own default.
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  try {
    WriteFiles();
    Start();
    WaitUntilListening();
  } catch (...) {
    Stop();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    throw;
  }
}

CupsServer::~CupsServer() {
  Stop();
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

void CupsServer::WriteFiles() const {
  const std::string& dir = directory_;
  for (const char* sub : {"bin", "bin/backend", "cache", "jobs", "log", "spool", "state", "tmp"}) {
    fs::create_directory(dir + "/" + sub);
  }
  fs::create_directory_symlink(kCupsDaemonHelpers, dir + "/bin/daemon");
  WriteFile(dir + "/cupsd.conf",
            "Listen " + socket_path_ +
                "\n"
                "LogLevel debug\n"
                "Browsing Off\n"
                "WebInterface No\n"
                "DefaultAuthType None\n"
                "<Policy default>\n"
                "  JobPrivateAccess all\n"
                "  JobPrivateValues none\n"
                "  SubscriptionPrivateAccess all\n"
                "  SubscriptionPrivateValues none\n"
                "  <Limit All>\n"
                "    Order deny,allow\n"
                "  </Limit>\n"
                "</Policy>\n",
            fs::perms(0644));
  WriteFile(dir + "/cups-files.conf",
            "ServerRoot " + dir + "\nServerBin " + dir + "/bin\nCacheDir " + dir +
                "/cache\nStateDir " + dir + "/state\nRequestRoot " + dir + "/spool\nTempDir " +
                dir + "/tmp\nAccessLog " + dir + "/log/access_log\nErrorLog " + dir +
                "/log/error_log\nPageLog " + dir + "/log/page_log\nPrintcap " + dir +
                "/printcap\nFileDevice No\n",
            fs::perms(0644));
  // Mode 0700 and owned by root: cupsd runs such a backend as root, so it may write here.
  // Arguments: job id, user, title, copies, options, and the job's file when there is one.
  WriteFile(dir + "/bin/backend/" + kBackendScheme,
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'direct " +
                std::string(kBackendScheme) +
                " \"Unknown\" \"KELVOR test printer\"'; exit 0; fi\n"
                "if [ -e '" +
                dir +
                "/out-of-paper' ]; then\n"
                "  echo 'STATE: +media-empty-error' >&2\n"
                "  exit 4\n"
                "fi\n"
                "echo 'STATE: -media-empty-error' >&2\n"
                "job='" +
                dir +
                "/jobs/'\"$1\"\n"
                "printf '%s\\n' \"$3\" > \"$job.part\"\n"
                "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi >> \"$job.part\" || exit 1\n"
                "mv \"$job.part\" \"$job\"\n",
            fs::perms(0700));
}

void CupsServer::Start() {
  const std::string output = directory_ + "/log/cupsd.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const std::string config = directory_ + "/cupsd.conf";
  const std::string files_config = directory_ + "/cups-files.conf";
  const char* argv[] = {kCupsd, "-f", "-c", config.c_str(), "-s", files_config.c_str(), nullptr};
  const char* envp[] = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C", nullptr};
  const int failed = posix_spawn(&pid_, kCupsd, &actions, nullptr, const_cast<char**>(argv),
                                 const_cast<char**>(envp));
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start ") + kCupsd + ": " + strerror(failed) +
                             " (install cups-daemon)");
  }
}

void CupsServer::WaitUntilListening() {
  bool exited = false;
  const bool listening = WaitFor(
      [&] {
        int status = 0;
        exited = waitpid(pid_, &status, WNOHANG) == pid_;
        return exited || Accepts(socket_path_);
      },
      kStartBound);
  if (exited) pid_ = -1;
  if (exited || !listening) {
    throw std::runtime_error(std::string("cupsd ") +
                             (exited ? "ended at start" : "did not listen in time") + "; log:\n" +
                             Log());
  }
}

std::string CupsServer::Log() const {
  return ReadFileBytes(directory_ + "/log/cupsd.out") +
         ReadFileBytes(directory_ + "/log/error_log");
}

void CupsServer::Stop() {
  if (pid_ <= 0) return;
  // A pidfd lets the end of the process be waited for with a bound.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);  // a frozen server handles SIGTERM only once it runs again
  pollfd ended{pidfd, POLLIN, 0};
  if (pidfd < 0 || poll(&ended, 1, 5000) <= 0) kill(pid_, SIGKILL);
  if (pidfd >= 0) close(pidfd);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void CupsServer::Restart() {
  if (pid_ > 0) return;
  Start();
  WaitUntilListening();
}

void CupsServer::Freeze() {
  kill(pid_, SIGSTOP);
}

void CupsServer::Thaw() {
  kill(pid_, SIGCONT);
}

void CupsServer::AdminRequest(int operation, const std::string& printer,
                              const std::function<void(ipp_t*)>& add_attributes) const {
  ipp_t* request = NewRequest(static_cast<ipp_op_t>(operation), PrinterUri(printer));
  if (add_attributes) add_attributes(request);
  Ask(socket_path_, request, "/admin/");
}

void CupsServer::AddPrinter(const std::string& name) {
  // No PPD and no model: a raw queue, which passes the bytes to the backend unchanged.
  AdminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, [](ipp_t* request) {
    const std::string device = std::string(kBackendScheme) + ":/";
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  });
}

void CupsServer::SetDefault(const std::string& name) {
  AdminRequest(IPP_OP_CUPS_SET_DEFAULT, name);
}

void CupsServer::Pause(const std::string& name) {
  AdminRequest(IPP_OP_PAUSE_PRINTER, name);
}

void CupsServer::Resume(const std::string& name) {
  AdminRequest(IPP_OP_RESUME_PRINTER, name);
}

void CupsServer::RejectJobs(const std::string& name) {
  AdminRequest(IPP_OP_CUPS_REJECT_JOBS, name);
}

CupsServer::PrinterState CupsServer::State(const std::string& name) const {
  const Response response =
      Ask(socket_path_, NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, PrinterUri(name)), "/");
  PrinterState state;
  state.state = ippGetInteger(ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM), 0);
  ipp_attribute_t* reasons =
      ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD);
  for (int i = 0; i < ippGetCount(reasons); ++i) {
    state.reasons.emplace_back(ippGetString(reasons, i, nullptr));
  }
  return state;
}

std::vector<CupsServer::Job> CupsServer::Jobs() const {
  static const char* const kAttributes[] = {"job-id", "job-state", "document-format-supplied"};
  ipp_t* request = NewRequest(IPP_OP_GET_JOBS, "ipp://localhost/");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                std::size(kAttributes), nullptr, kAttributes);
  const Response response = Ask(socket_path_, request, "/");
  std::vector<Job> jobs;
  // The response holds one group of attributes per job, each led by its job-id.
  for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute != nullptr;
       attribute = ippNextAttribute(response.get())) {
    const char* name = ippGetName(attribute);
    if (name == nullptr || ippGetGroupTag(attribute) != IPP_TAG_JOB) continue;
    const std::string_view attribute_name = name;
    if (attribute_name == "job-id") jobs.push_back({ippGetInteger(attribute, 0), 0, ""});
    if (attribute_name == "job-state" && !jobs.empty())
      jobs.back().state = ippGetInteger(attribute, 0);
    if (attribute_name == "document-format-supplied" && !jobs.empty())
      jobs.back().format = ippGetString(attribute, 0, nullptr);
  }
  return jobs;
}

bool CupsServer::AllJobsEnded() const {
  const std::vector<Job> jobs = Jobs();
  if (jobs.empty()) return false;
  for (const Job& job : jobs) {
    if (job.state < IPP_JSTATE_CANCELED) return false;
  }
  return true;
}

void CupsServer::SetOutOfPaper(bool out_of_paper) {
  const std::string flag = directory_ + "/out-of-paper";
  if (out_of_paper) {
    WriteFile(flag, "", fs::perms(0644));
  } else {
    fs::remove(flag);
  }
}

std::map<int, CupsServer::PrintedJob> CupsServer::PrintedJobs() const {
  std::map<int, std::string> formats;
  for (const Job& job : Jobs()) formats[job.id] = job.format;
  std::map<int, PrintedJob> jobs;
  for (const auto& entry : fs::directory_iterator(directory_ + "/jobs")) {
    if (entry.path().extension() == ".part") continue;
    // The backend's record: the title line, then the bytes.
    const std::string record = ReadFileBytes(entry.path().string());
    const std::size_t title_end = record.find('\n');
    const int id = std::stoi(entry.path().filename().string());
    jobs[id] = {record.substr(0, title_end), formats[id], record.substr(title_end + 1)};
  }
  return jobs;
}

void PrintTo(const CupsServer::PrintedJob& job, std::ostream* out) {
  *out << "{title \"" << job.title << "\", format \"" << job.format << "\", bytes ";
  for (const char c : job.bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      *out << c;
    } else {
      static const char kHex[] = "0123456789abcdef";
      *out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
    }
  }
  *out << "}";
}

DeadServers::DeadServers() : directory_(MakeTempDirectory("kelvor-dead")) {
  close(BoundSocket(refusing(), 0));
  silent_fd_ = BoundSocket(silent(), 16);
}

DeadServers::~DeadServers() {
  close(silent_fd_);
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

}  // namespace kelvor::test_support
