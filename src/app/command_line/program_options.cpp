#include "app/command_line/program_options.h"

#include <array>

#include "screen/cp437.h"

namespace kelvor::command_line {
namespace {

constexpr std::array kProgramOptions = {
    Option{.name = "--help", .value_name = "", .help = "show this help and exit", .alone = true},
    Option{.name = "--version",
           .value_name = "",
           .help = "show the version, the network and its echo count, and exit",
           .alone = true},
};

// The network's name as the user's terminal shows it; profile texts are code page 437.
std::string NetworkName(const network::NetworkProfile& profile) {
  return profile.settings.network_name ? cp437::ToUtf8(*profile.settings.network_name) : "";
}

std::string EchoCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " echo" : " echoes");
}

}  // namespace

std::span<const Option> ProgramOptions() {
  return kProgramOptions;
}

std::string_view ProgramVersion() {
  return KELVOR_VERSION;
}

std::string VersionText(std::string_view program, const network::NetworkProfile& profile) {
  const std::string name = NetworkName(profile);
  const std::optional<std::string>& list_version = profile.settings.version;
  return std::string(program) + " " + std::string(ProgramVersion()) + "\n" +
         "Network: " + (name.empty() ? "none named" : name) + " (" +
         EchoCount(profile.echo_list.size()) +
         (list_version ? ", version " + cp437::ToUtf8(*list_version) : "") + ")\n";
}

std::string HelpText(std::string_view program, const network::NetworkProfile& profile) {
  const std::string name = NetworkName(profile);
  return UsageLine(program, ProgramOptions()) + "\n\n" +
         "KELVOR Application Creator: apply to join " +
         (name.empty() ? "an echomail network" : name) + ".\n" +
         "Run without arguments on a terminal of at least 80 by 24 to fill in the application\n"
         "form, write the application file and view or print the echo list.\n\n"
         "Options:\n" +
         OptionList(ProgramOptions()) + "\nSee " + std::string(program) + "(1) for more.\n";
}

std::optional<Answer> AnswerCommandLine(std::string_view program,
                                        std::span<const std::string_view> arguments,
                                        const network::NetworkProfile& profile) {
  if (arguments.empty()) return std::nullopt;
  const auto parsed = Parse(arguments, ProgramOptions());
  if (const auto* mistake = std::get_if<Mistake>(&parsed)) {
    return Answer{.status = kExitUsage,
                  .standard_output = "",
                  .standard_error = std::string(program) + ": " + mistake->message + "\n" +
                                    UsageLine(program, ProgramOptions()) + "\n"};
  }
  const GivenOptions& given = std::get<GivenOptions>(parsed);
  if (given.Has("--help"))
    return Answer{.status = 0, .standard_output = HelpText(program, profile), .standard_error = ""};
  // --version: the only other option, and arguments were given.
  return Answer{
      .status = 0, .standard_output = VersionText(program, profile), .standard_error = ""};
}

}  // namespace kelvor::command_line
