#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/spawned_process.h"
#include "support/temp_directory.h"

namespace kelvor::test_support {

// What a /etc/default/shellinabox file sets, read as Debian's init script reads it: the file
// sourced by sh, SHELLINABOX_ARGS split by eval.
struct ShellinaboxDefaults {
  std::string daemon_start;  // SHELLINABOX_DAEMON_START
  std::string port;          // SHELLINABOX_PORT
  std::vector<std::string> arguments;
};
ShellinaboxDefaults ReadShellinaboxDefaults(const std::string& path);

// Debian's shellinaboxd serving a defaults file's arguments, each with the replacements made
// (installed paths and the service's user for the test's own), on a free port of 127.0.0.1 in
// plain HTTP, with the style sheets Debian's init script offers the callers too (the
// package's options-enabled). As root the server's own processes run as the test's user, as
// the init script has them run as shellinabox.
class ShellinaboxServer {
 public:
  using Replacements = std::vector<std::pair<std::string, std::string>>;

  // Throws std::runtime_error, with the server's log, when it does not answer.
  ShellinaboxServer(const std::vector<std::string>& arguments, const Replacements& replacements);
  ~ShellinaboxServer();
  ShellinaboxServer(const ShellinaboxServer&) = delete;
  ShellinaboxServer& operator=(const ShellinaboxServer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The arguments it runs with, after the replacements.
  const std::vector<std::string>& arguments() const { return arguments_; }
  std::string Log() const;

 private:
  TempDirectory directory_;
  int port_ = 0;
  std::vector<std::string> arguments_;
  std::optional<SpawnedProcess> server_;
};

}  // namespace kelvor::test_support
