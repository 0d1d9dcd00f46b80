#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "support/pty_session.h"
#include "support/spawned_process.h"

namespace kelvor::test_support {

// The folder of the ENiGMA½ bundle (the BBS's source at a fixed commit, the overlay with its
// configuration and user, the packed packages): KELVOR_BBS_BUNDLE, else shared/bbs beside
// the project's folder.
std::string BbsBundleFolder();

// Why a BBS cannot be set up here, or "" when it can: no bundle, or no Node.js with npm.
std::string BbsUnavailable();

// The caller the bundle's user database holds.
inline constexpr char kBbsUser[] = "tester";
inline constexpr char kBbsPassword[] = "Kx7door-Pw";
// The real name the BBS gives the door for them.
inline constexpr char kBbsUserRealName[] = "Test Caller";
// The doors menu's command that runs the program.
inline constexpr char kBbsDoorCommand[] = "APPLY";

// ENiGMA½ set up from the bundle (tests/support/enigma_bbs.sh): its tree and npm packages once
// for the build folder (the first set-up takes minutes), then a BBS of its own for the
// object, with its own configuration, user database and drop files, telnet on a free
// 127.0.0.1 port and the program as its door APPLY: the entry docs/COORDINATORS.md gives, with
// the tests' program and intake folder in place of the guide's.
class EnigmaBbs {
 public:
  struct Options {
    std::string program = KELVOR_BINARY;
    std::string intake;
  };

  // Starts the BBS (bounded); throws std::runtime_error with what it said when it cannot.
  explicit EnigmaBbs(const Options& options);
  ~EnigmaBbs();
  EnigmaBbs(const EnigmaBbs&) = delete;
  EnigmaBbs& operator=(const EnigmaBbs&) = delete;

  // Debian's telnet client calling the BBS, for a pty: TERM says the BBS which character set
  // to send in (xterm: UTF-8; ansi: code page 437).
  PtyOptions Caller(const std::string& term, int rows = 25, int columns = 80) const;
  // The BBS's process, beneath which its doors run.
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  std::string Log() const;

 private:
  std::string folder_;
  int port_ = 0;
  std::optional<SpawnedProcess> process_;
};

}  // namespace kelvor::test_support
