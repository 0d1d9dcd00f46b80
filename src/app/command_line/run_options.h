#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "app/command_line/command_line.h"
#include "app/online/online_session.h"
#include "terminal/terminal_settings.h"

namespace kelvor::command_line {

// How the screen program runs, from --intake, --door, --idle, --time-limit,
// --max-applications, --keep-free, --charset and --palette.
struct RunOptions {
  std::optional<std::string> intake_folder;  // online when set
  // A BBS runs the session as a door and describes the caller in this drop file (with
  // --intake).
  std::optional<std::string> door_drop_file;
  std::chrono::milliseconds idle_limit = online::kDefaultIdleLimit;
  std::chrono::milliseconds time_limit = online::kDefaultTimeLimit;
  online::IntakeLimits intake_limits;
  std::optional<terminal::Charset> charset;  // as given; else the mode's own default
  bool keep_palette = false;                 // --palette terminal
};

// The longest --idle and --time-limit, in minutes: a day.
inline constexpr int kLongestIdleMinutes = 24 * 60;
// The largest --max-applications and --keep-free (MiB: a pebibyte).
inline constexpr long long kMostMaxApplications = 1'000'000;
inline constexpr long long kMostKeepFreeMebibytes = 1024LL * 1024 * 1024;

// Reads the options of a screen run out of the given ones, or says what is wrong with them.
std::variant<RunOptions, std::string> ReadRunOptions(const GivenOptions& given);

// The character set a run takes: the one given, else code page 437 as a door (what a BBS
// reads from its doors), asking the terminal online (a caller's locale says nothing of their
// terminal) and the locale's offline.
terminal::Charset RunCharset(const RunOptions& options);

}  // namespace kelvor::command_line
