#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/spawned_process.h"
#include "support/temp_directory.h"

namespace kelvor::test_support {

// Debian's shellinaboxd serving the web service's arguments, each with the replacements made
// (installed paths and the service's user for the test's own), on a free port of 127.0.0.1.
// As root the server's own processes run as the test's user, as the service has them run as
// its account.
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
