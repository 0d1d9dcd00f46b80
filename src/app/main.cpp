
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line/program_options.h"
#include "app/door/door_caller.h"
#include "app/door/drop_file.h"

#include "app/command_line/run_options.h"
#include "app/online/application_log.h"
#include "app/online/caller_environment.h"
#include "app/online/intake_files.h"
#include "app/online/online_session.h"
#include "app/shell/program.h"
#include "console/console.h"
#include "console/program_end.h"
#include "devices/cups_printer.h"
#include "devices/output_files.h"
#include "network/echo_list.h"
#include "network/network_profile.h"
#include "terminal/caught_up.h"
#include "terminal/standard_streams.h"
#include "terminal/terminal.h"

namespace {

// The program's name as the user called it, for its messages: "kelvor", "kelvor-tamaracknet";
// without the '-' before it when it runs as a login shell (the online account's).
std::string_view ProgramName(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr) return "kelvor";
  std::string_view name = argv[0];
  name = name.substr(name.find_last_of('/') + 1);
  if (name.starts_with('-')) name.remove_prefix(1);
  return name.empty() ? "kelvor" : name;
}

// Writes the command line's answer; a failed write (a full disk, a closed pipe) is an error.
int Say(std::string_view program, const kelvor::command_line::Answer& answer) {
  std::fwrite(answer.standard_output.data(), 1, answer.standard_output.size(), stdout);
  std::fwrite(answer.standard_error.data(), 1, answer.standard_error.size(), stderr);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%.*s: cannot write the output: %s\n", static_cast<int>(program.size()),
                 program.data(), std::strerror(errno));
    return kelvor::console::kExitFailure;
  }
  return answer.status;
}

// The program on its terminal, printing to printer. An error that ended it showed only its
// number on the screen; its cause in words goes to the standard error once the terminal is
// given back.
int Run(std::string_view program, kelvor::console::Printer& printer,
        const kelvor::terminal::StandardStreams& streams,
        const kelvor::terminal::TerminalSettings& settings) {
  const auto say = [&](const char* what) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), what);
  };
  try {
    kelvor::terminal::TerminalHost host(streams, settings);
    kelvor::devices::OutputFiles files;
    kelvor::console::Console console(host, files, printer);
    const int status =
        kelvor::shell::RunProgram(console, kelvor::network::BuiltInProfile(), program);
    host.Finish(console.screen());
    if (const auto& error = console.EndingError()) {
      std::fputs(kelvor::console::ErrorLine(program, *error).c_str(), stderr);
    }
    return status;
  } catch (const kelvor::terminal::TerminalUnavailable& e) {
    say(e.what());
  } catch (const kelvor::console::ProgramEnd& end) {
    return end.status;  // the terminal went away while the last screen was shown
  } catch (const std::exception& e) {
    say(e.what());
  }
  return kelvor::console::kExitFailure;
}

// One caller's session: the terminal is theirs, the applications go into the intake folder,
// and there is no printer at all. With door, a BBS has handed the caller over.
int RunOnline(std::string_view program, const kelvor::command_line::RunOptions& options,
              const kelvor::terminal::StandardStreams& streams,
              std::optional<kelvor::online::DoorCaller> door = std::nullopt) {
  namespace online = kelvor::online;
  const auto say = [&](const char* what) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), what);
  };
  // The session's time counts from here, the charset question included.
  const auto started = std::chrono::steady_clock::now();
  online::DistrustCallerEnvironment();
  // A folder that cannot take applications is the coordinator's to hear of, in the log; the
  // caller is told only that none can be taken now (RunProgram).
  online::IntakeFiles files(*options.intake_folder, options.intake_limits);
  try {
    kelvor::terminal::TerminalHost host(streams,
                                        {.program = std::string(program),
                                         .charset = kelvor::command_line::RunCharset(options),
                                         .ansi_fallback = true,
                                         .stall_limit = options.idle_limit,
                                         .session_end = started + options.time_limit,
                                         .keep_palette = options.keep_palette,
                                         .confirm_end = true,
                                         .bbs_door = door.has_value()});
    online::SystemApplicationLog log{std::string(program)};
    kelvor::console::NoPrinter no_printer;
    kelvor::console::Console console(host, files, no_printer);
    online::OnlineSession session{.files = files,
                                  .log = log,
                                  .idle_limit = options.idle_limit,
                                  .time_limit = options.time_limit,
                                  .started = started,
                                  .door = std::move(door)};
    const int status =
        kelvor::shell::RunProgram(console, kelvor::network::BuiltInProfile(), program, &session);
    host.Finish(console.screen());
    // The cause of an error that ended the session is the coordinator's to read: it names
    // their folder, and why it took no application.
    if (const auto& error = console.EndingError()) {
      log.RecordFailure(kelvor::console::ErrorLine(program, *error));
    }
    return status;
  } catch (const kelvor::terminal::TerminalUnavailable& e) {
    // Behind a server: the line must reach the caller before the session ends.
    kelvor::terminal::WriteLastLine(STDERR_FILENO, std::string(program) + ": " + e.what() + "\n");
  } catch (const kelvor::console::ProgramEnd& end) {
    return end.status;
  } catch (const std::exception& e) {
    say(e.what());
  }
  return kelvor::console::kExitFailure;
}

// A BBS's caller: the drop file says who they are. One that cannot be taken is one line, on
// the standard error (the sysop trying the door) and in the log (the sysop later).
int RunDoor(std::string_view program, const kelvor::command_line::RunOptions& options,
            const kelvor::terminal::StandardStreams& streams) {
  auto drop_file = kelvor::door::ReadDropFile(*options.door_drop_file);
  if (const auto* why = std::get_if<std::string>(&drop_file)) {
    const std::string line = std::string(program) + ": " + *why + "\n";
    kelvor::online::SystemApplicationLog(std::string(program)).RecordFailure(line);
    kelvor::terminal::WriteLastLine(STDERR_FILENO, line);
    return kelvor::console::kExitFailure;
  }
  // Not the reason it cannot be taken, so the drop file itself (get_if: nothing thrown here).
  const auto& caller = *std::get_if<kelvor::door::DropFile>(&drop_file);
  if (!caller.ansi) {
    kelvor::terminal::WriteLastLine(STDOUT_FILENO, kelvor::door::kNoAnsiNotice);
    return kelvor::console::kExitFailure;
  }
  kelvor::command_line::RunOptions door_options = options;
  door_options.time_limit = kelvor::door::SessionTimeLimit(caller, options.time_limit);
  return RunOnline(program, door_options, streams, kelvor::door::CallerOf(caller));
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a descriptor, on every path: a closed 0, 1 or 2 gets /dev/null, so
  // that no socket or file takes the number and is written as the standard error (a send's
  // lines going down its binkp connection) or read as the standard input.
  const kelvor::terminal::StandardStreams streams = kelvor::terminal::OpenStandardStreams();
  // A file grown past the size limit (ulimit -f) fails its write with EFBIG, which each path
  // reports, instead of ending the program half-way and leaving what it wrote.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string_view program = ProgramName(argc, argv);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const kelvor::command_line::RunOptions run = kelvor::command_line::ScreenRunOptions(arguments);
  // Online the locale is the caller's to set, and says nothing of their terminal.
  if (!run.intake_folder) std::setlocale(LC_CTYPE, "");
  if (const auto answer = kelvor::command_line::AnswerCommandLine(
          program, arguments, kelvor::network::BuiltInProfile())) {
    return Say(program, *answer);
  }
  if (run.door_drop_file) return RunDoor(program, run, streams);
  if (run.intake_folder) return RunOnline(program, run, streams);
  kelvor::devices::CupsPrinter printer(
      kelvor::network::PrintOutTitle(kelvor::network::BuiltInProfile().settings));
  printer.EndWaitsOn(kelvor::terminal::TerminalHost::SignalWatch());
  return Run(program, printer, streams,
             {.program = std::string(program),
              .charset = kelvor::command_line::RunCharset(run),
              .keep_palette = run.keep_palette});
}
