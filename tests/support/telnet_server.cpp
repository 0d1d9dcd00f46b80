#include "support/telnet_server.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "support/cups_server.h"
#include "support/loopback_socket.h"
#include "support/online_service_files.h"

namespace kelvor::test_support {
namespace {

constexpr char kSocketActivator[] = "/usr/bin/systemd-socket-activate";
constexpr int kPortTries = 10;

std::string MakeTempDirectory() {
  std::string pattern = "/tmp/kelvor-telnetd-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

TelnetServer::TelnetServer(Options options)
    : options_(std::move(options)), directory_(MakeTempDirectory()) {
  const TelnetUnits units =
      ReadTelnetUnits({.program = options_.program, .intake = options_.intake, .account = ""});
  command_ = units.command;
  if (units.listen_stream.find(':') != std::string::npos) {
    throw std::runtime_error("the telnet socket unit listens on an address (" +
                             units.listen_stream + "), not on a port for every address");
  }
  for (int attempt = 0; attempt < kPortTries; ++attempt) {
    close(BoundLoopbackSocket(port_));
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    // --inetd: the connection is the command's standard input and output, as
    // StandardInput=socket makes it; --accept: a command for each connection, as Accept=yes.
    std::vector<std::string> arguments = {kSocketActivator, "--inetd", "--accept",
                                          "--listen=" + listen};
    // systemd sets TCP_NODELAY on each connection of a NoDelay=yes unit; the activator
    // cannot, so a step of the tests' own does it before telnetd starts.
    if (units.no_delay) arguments.emplace_back(KELVOR_NO_DELAY_EXEC);
    arguments.insert(arguments.end(), command_.begin(), command_.end());
    if (options_.syslog != nullptr) arguments = options_.syslog->Around(arguments);
    process_.emplace(arguments, directory_ + "/telnet.log", options_.environment, directory_);
    if (process_->Says("Listening on " + listen)) return;
    process_->Stop();
  }
  const std::string log = Log();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
  throw std::runtime_error("the telnet server did not start listening; its log:\n" + log);
}

TelnetServer::~TelnetServer() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void TelnetServer::Stop() {
  if (process_) process_->Stop();
}

std::string TelnetServer::Log() const {
  return process_ ? process_->Log() : "";
}

PtyOptions TelnetServer::Caller(const std::string& term, int rows, int columns) const {
  PtyOptions options;
  options.binary = kTelnetClient;
  options.arguments = {"127.0.0.1", std::to_string(port_)};
  options.term = term;
  options.rows = rows;
  options.columns = columns;
  return options;
}

}  // namespace kelvor::test_support
