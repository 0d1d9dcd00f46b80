#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/command_line/command_line.h"
#include "app/command_line/run_options.h"
#include "network/network_profile.h"

// The program's own command line: what it accepts and what it answers without starting the
// screen.
namespace kelvor::command_line {

// Exit status of a command line that cannot be read.
inline constexpr int kExitUsage = 2;

// The options of the program, in the order the help lists them.
std::span<const Option> ProgramOptions();

// The program's version number ("0.1.0").
std::string_view ProgramVersion();

// The program's version in the GNU form: the name and version first, the network it is built
// for with the size of its echo list and the profile's version when it has one, where --send
// delivers when the network takes applications so, then the copyright and the license.
std::string VersionText(std::string_view program, const network::NetworkProfile& profile);

// The help: the usage line, what the program is, the options.
std::string HelpText(std::string_view program, const network::NetworkProfile& profile);

// What the program says and its exit status when the command line asks for something other
// than the screen program.
struct Answer {
  int status = 0;
  std::string standard_output;
  std::string standard_error;
};

// The answer to the arguments after the program's name; nullopt when the program runs on the
// terminal: without arguments (or only "--"), or with the options of the screen program alone.
// --help wins over anything else on the line; a line that cannot be read is told with the
// usage and where to learn more.
std::optional<Answer> AnswerCommandLine(std::string_view program,
                                        std::span<const std::string_view> arguments,
                                        const network::NetworkProfile& profile);

// How the screen program runs, for arguments that AnswerCommandLine had no answer to.
RunOptions ScreenRunOptions(std::span<const std::string_view> arguments);

}  // namespace kelvor::command_line
