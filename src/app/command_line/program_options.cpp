#include "app/command_line/program_options.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <variant>

#include "app/applications/list_applications.h"
#include "app/applications/show_applications.h"
#include "app/command_line/run_options.h"
#include "app/send/send_application.h"
#include "base/display_text.h"
#include "ftn/binkp_endpoint.h"

#include "screen/cp437.h"

namespace kelvor::command_line {
namespace {

constexpr std::array kProgramOptions = {
    Option{.name = "--help",
           .short_name = 'h',
           .value_name = "",
           .help = "show this help and exit",
           .alone = true},
    Option{.name = "--version",
           .short_name = 'V',
           .value_name = "",
           .help = "show the version and the network's details, and exit",
           .alone = true},
    Option{.name = "--send",
           .value_name = "FILE.APP",
           .help = "send the application file to the network's coordinator"},
    Option{.name = "--from",
           .value_name = "ADDRESS",
           .help = "with --send: your address, ZONE:NET/NODE[.POINT]"},
    Option{.name = "--to",
           .value_name = "HOST[:PORT]",
           .help = "with --send: where the coordinator's node answers"},
    Option{.name = "--packet",
           .value_name = "OUT.PKT",
           .help = "with --send: write the netmail packet; connect nowhere"},
    Option{.name = "--verbose",
           .short_name = 'v',
           .value_name = "",
           .help = "with --send: trace each step and each binkp frame in and out"},
    Option{.name = "--applications",
           .value_name = "",
           .help = "list the applications received in the folders, newest first",
           .operands = "DIR..."},
    Option{.name = "--show",
           .value_name = "",
           .help = "show each application file whole, every field labelled",
           .operands = "FILE.APP..."},
    Option{.name = "--format",
           .value_name = "FORMAT",
           .help = "with --applications: text (the default), tsv or csv"},
    Option{.name = "--intake",
           .value_name = "DIR",
           .help = "serve one caller online: confirmed applications go into DIR"},
    Option{.name = "--door",
           .value_name = "DROPFILE",
           .help = "with --intake: run as a BBS door for the caller the DOOR32.SYS or "
                   "DOOR.SYS file describes"},
    Option{.name = "--idle",
           .value_name = "MINUTES",
           .help = "with --intake: end the session after MINUTES without a key (15)"},
    Option{.name = "--time-limit",
           .value_name = "MINUTES",
           .help = "with --intake: end the session MINUTES after it began (60)"},
    Option{.name = "--max-applications",
           .value_name = "N",
           .help = "with --intake: take none while DIR holds N applications (1000)"},
    Option{.name = "--keep-free",
           .value_name = "MIB",
           .help = "with --intake: take none that would leave less than MIB MiB free (100)"},
    Option{.name = "--charset",
           .value_name = "auto|utf-8|cp437",
           .help = "the terminal's glyphs: asked of it, or as given (online: auto, as a door: "
                   "cp437)"},
    Option{.name = "--palette",
           .value_name = "pc|terminal",
           .help = "on a 24-bit colour terminal: the PC's own colours, or the terminal's"},
};

// The options that only go with --send, and the one that rules out another.
std::optional<std::string> SendMistake(const GivenOptions& given) {
  for (const std::string_view name : {"--from", "--to", "--packet", "--verbose"}) {
    if (given.Has(name) && !given.Has("--send")) {
      return "option " + std::string(name) + " goes with --send";
    }
  }
  if (given.Has("--to") && given.Has("--packet")) {
    return "options --to and --packet do not go together: --packet connects nowhere";
  }
  return std::nullopt;
}

// The screen program's options go with no other task, and have values it can take.
std::optional<std::string> ScreenRunMistake(const GivenOptions& given) {
  for (const std::string_view name :
       {"--intake", "--door", "--idle", "--time-limit", "--max-applications", "--keep-free",
        "--charset", "--palette"}) {
    for (const std::string_view task : {"--send", "--applications", "--show"}) {
      if (given.Has(name) && given.Has(task)) {
        return "option " + std::string(name) + " does not go with " + std::string(task);
      }
    }
  }
  if (const auto run = ReadRunOptions(given); std::holds_alternative<std::string>(run)) {
    return std::get<std::string>(run);
  }
  return std::nullopt;
}

// --format goes with --applications, and names a format; --applications lists, --send sends.
std::optional<std::string> ApplicationsMistake(const GivenOptions& given) {
  for (const auto& [one, other] :
       {std::pair{"--applications", "--send"}, std::pair{"--show", "--send"},
        std::pair{"--show", "--applications"}}) {
    if (given.Has(one) && given.Has(other)) {
      return "options " + std::string(one) + " and " + std::string(other) + " do not go together";
    }
  }
  const std::string* format = given.Value("--format");
  if (format == nullptr) return std::nullopt;
  if (!given.Has("--applications")) return "option --format goes with --applications";
  if (!applications::ParseListFormat(*format)) {
    return "--format: '" + base::ShownText(*format, '?') + "' is none of text, tsv and csv";
  }
  return std::nullopt;
}

Answer ListApplications(std::string_view program, const GivenOptions& given) {
  const std::string* format = given.Value("--format");
  const applications::ListRequest request{.folders = given.operands,
                                          .format = format != nullptr
                                                        ? *applications::ParseListFormat(*format)
                                                        : applications::ListFormat::kText,
                                          .time_shown = applications::LocalTime};
  applications::ListOutcome outcome = applications::ListApplications(program, request);
  return Answer{.status = outcome.status,
                .standard_output = std::move(outcome.standard_output),
                .standard_error = std::move(outcome.standard_error)};
}

Answer ShowApplications(std::string_view program, const GivenOptions& given) {
  applications::ShowOutcome outcome =
      applications::ShowApplications(program, given.operands, applications::LocalTime);
  return Answer{.status = outcome.status,
                .standard_output = std::move(outcome.standard_output),
                .standard_error = std::move(outcome.standard_error)};
}

std::optional<std::string> Given(const GivenOptions& given, std::string_view name) {
  const std::string* value = given.Value(name);
  return value != nullptr ? std::optional(*value) : std::nullopt;
}

// A serial no earlier send is likely to have had: the packet's name and the MSGID's.
std::uint32_t NewSerial() {
  std::random_device random;
  return static_cast<std::uint32_t>(random());
}

int Send(std::string_view program, const GivenOptions& given,
         const network::NetworkProfile& profile) {
  const send::SendRequest request{.application_file = *given.Value("--send"),
                                  .from = Given(given, "--from"),
                                  .to = Given(given, "--to"),
                                  .packet = Given(given, "--packet"),
                                  .verbose = given.Has("--verbose")};
  const send::SendContext context{
      .program = program,
      .version = ProgramVersion(),
      // Each step's line goes out as it happens: a send can take a while.
      .say =
          [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
          },
      .now = std::time(nullptr),
      .serial = NewSerial()};
  return send::SendApplication(request, profile, context);
}

// The network's name as the user's terminal shows it; profile texts are code page 437.
std::string NetworkName(const network::NetworkProfile& profile) {
  return profile.settings.network_name ? screen::cp437::ToUtf8(*profile.settings.network_name) : "";
}

std::string EchoCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " echo" : " echoes");
}

// Where --send delivers in a network that takes applications so, told before anything is
// sent: the coordinator and their node, the binkp host and port, the address sent from.
std::string SendTarget(const network::NetworkSettings& settings) {
  if (!settings.coordinator_binkp) return "";
  const auto endpoint = ftn::ParseBinkpEndpoint(*settings.coordinator_binkp);
  const std::string host =
      endpoint ? ftn::FormatBinkpEndpoint(*endpoint) : *settings.coordinator_binkp;
  const std::string node = settings.coordinator_node
                               ? screen::cp437::ToUtf8(*settings.coordinator_node)
                               : "(none named)";
  const std::string coordinator =
      settings.echo_coordinator ? " (" + screen::cp437::ToUtf8(*settings.echo_coordinator) + ")"
                                : "";
  const std::string from = settings.applicant_address
                               ? "the applicant address " + *settings.applicant_address
                               : "the address given with --from";
  return "--send goes to: node " + node + coordinator + "\n  at the binkp host " + host +
         "\n  from " + from + "\n";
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
  return std::string(program) + " (KELVOR) " + std::string(ProgramVersion()) + "\n" +
         "Network: " + (name.empty() ? "none named" : name) + " (" +
         EchoCount(profile.echo_list.size()) +
         (list_version ? ", version " + screen::cp437::ToUtf8(*list_version) : "") + ")\n" +
         SendTarget(profile.settings) +
         "Copyright (C) 2026 The KELVOR authors.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

namespace {

// How the application reaches the coordinator: by --send where the network says where its
// node answers binkp, else by the means the application file names.
std::string SendingText(const network::NetworkProfile& profile) {
  if (!profile.settings.coordinator_binkp) {
    return "This network takes applications by other means than --send: the application\n"
           "file says where to send it.\n";
  }
  return "Then --send delivers the file to the coordinator's node over binkp, as netmail\n"
         "from your address; --packet writes that netmail as a packet for a mailer of\n"
         "your own.\n";
}

}  // namespace

std::string HelpText(std::string_view program, const network::NetworkProfile& profile) {
  const std::string name = NetworkName(profile);
  return UsageLine(program, ProgramOptions()) + "\n\n" +
         "KELVOR Application Creator: apply to join " +
         (name.empty() ? "an echomail network" : name) + ".\n" +
         "Run without arguments on a terminal of at least 80 by 24 to fill in the\n"
         "application form, write the application file and view or print the echo list.\n"
         "With --intake it serves one caller online, who came in through telnetd, sshd or\n"
         "a web terminal: their application goes into DIR; with --door too, a BBS's\n"
         "caller, whom it runs as a door.\n" +
         SendingText(profile) + "\nOptions:\n" + OptionList(ProgramOptions()) + "\nSee " +
         std::string(program) + "(1) for more.\n";
}

std::optional<Answer> AnswerCommandLine(std::string_view program,
                                        std::span<const std::string_view> arguments,
                                        const network::NetworkProfile& profile) {
  const ReadLine line = Parse(arguments, ProgramOptions());
  const GivenOptions& given = line.given;
  // --help wins over everything else on the line, mistakes included.
  if (given.Has("--help")) {
    return Answer{.status = 0, .standard_output = HelpText(program, profile), .standard_error = ""};
  }
  std::optional<std::string> mistake =
      line.mistake ? std::optional(line.mistake->message) : SendMistake(given);
  if (!mistake) mistake = ApplicationsMistake(given);
  if (!mistake) mistake = ScreenRunMistake(given);
  if (mistake) {
    return Answer{.status = kExitUsage,
                  .standard_output = "",
                  .standard_error = std::string(program) + ": " + *mistake + "\n" +
                                    UsageLine(program, ProgramOptions()) + "\nTry '" +
                                    std::string(program) + " --help' for more information.\n"};
  }
  if (given.Empty()) return std::nullopt;  // no arguments, or only "--": the screen program
  if (given.Has("--version")) {
    return Answer{
        .status = 0, .standard_output = VersionText(program, profile), .standard_error = ""};
  }
  if (given.Has("--applications")) return ListApplications(program, given);
  if (given.Has("--show")) return ShowApplications(program, given);
  if (given.Has("--send")) {
    return Answer{
        .status = Send(program, given, profile), .standard_output = "", .standard_error = ""};
  }
  return std::nullopt;  // options of the screen program (ScreenRunOptions)
}

RunOptions ScreenRunOptions(std::span<const std::string_view> arguments) {
  const ReadLine line = Parse(arguments, ProgramOptions());
  if (line.mistake) return {};
  if (const auto run = ReadRunOptions(line.given); std::holds_alternative<RunOptions>(run)) {
    return std::get<RunOptions>(run);
  }
  return {};
}

}  // namespace kelvor::command_line
