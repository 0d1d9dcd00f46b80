#pragma once

#include <string>
#include <vector>

namespace kelvor::test_support {

// The configurations the online package installs (packaging/online/, as the build makes them
// for the program kelvor), made the tests' own: the same lines, with the program the tests
// built, an intake folder and an account of the test's in place of /usr/bin/kelvor,
// /var/lib/kelvor/intake and the account kelvor. The tests run what a coordinator switches
// on, not a copy of it.
struct OnlineSetting {
  std::string program;  // the program's full path
  std::string intake;   // the folder applications go to
  std::string account;  // who callers log in as over SSH
};

// The telnet socket unit's settings the tests take over as they are; throws
// std::runtime_error when the unit is not the per-connection inetd-style pair they assume
// (Accept=yes, the service's standard input the socket).
struct TelnetUnits {
  std::string listen_stream;  // as the socket unit has it
  // The service's ExecStart=, split into words as systemd splits them, with the setting's
  // program and intake folder in place.
  std::vector<std::string> command;
  // NoDelay=yes: each connection's TCP_NODELAY set, so no screen waits for Nagle's algorithm.
  bool no_delay = false;
};
TelnetUnits ReadTelnetUnits(const OnlineSetting& setting);

// The sshd_config snippet, with the setting's account, program and intake folder in place.
std::string SshdSnippet(const OnlineSetting& setting);

// The web service's shellinaboxd arguments (its ExecStart= split into words as systemd splits
// them), without the program's path and its --port=${PORT}: as installed, for the
// replacements of the test's own.
std::vector<std::string> WebTerminalArguments();

// The text of one of the online package's files by its installed name, as the package
// installs it for kelvor ("kelvor-telnet.socket", "sshd.conf").
std::string OnlineFile(const std::string& name);

}  // namespace kelvor::test_support
