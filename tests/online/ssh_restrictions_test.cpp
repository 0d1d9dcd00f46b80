#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/typed_keys.h"
#include "online/online_service.h"
#include "support/binkd_node.h"
#include "support/command_run.h"
#include "support/cups_server.h"
#include "support/loopback_socket.h"
#include "support/process_tree.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/ssh_server.h"
#include "support/temp_directory.h"

// What an SSH caller may ask of the server besides a session, and what the package's
// sshd_config snippet gives them: the program, whatever they ask to run; no forwarding.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

SshServer::Options Intake(const std::string& folder) {
  SshServer::Options options;
  options.intake = folder;
  return options;
}

struct AskedCase {
  const char* name;
  std::vector<std::string> ssh_arguments;  // before the account@host, then a command
  std::vector<std::string> command;
};

void PrintTo(const AskedCase& c, std::ostream* out) {
  *out << c.name;
}

class SshAskedForTest : public ::testing::TestWithParam<AskedCase> {};

// A command, a subsystem (sftp, as scp uses) or a shell: the caller gets the program.
TEST_P(SshAskedForTest, TheCallerGetsTheProgram) {
  if (const std::string why = SshTerminalsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  SshServer server(Intake(intake.path()));
  PtyOptions options = server.Caller();
  const std::vector<std::string> asked = GetParam().ssh_arguments;
  options.arguments.insert(options.arguments.end() - 1, asked.begin(), asked.end());
  options.arguments.insert(options.arguments.end(), GetParam().command.begin(),
                           GetParam().command.end());
  ProgramOnTerminal caller(options);
  EXPECT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound))
      << server.Log() << caller.session().output();
  caller.Send("\x1b[C\x1b[C\r");  // Right, Right, Enter: Exit
  EXPECT_TRUE(caller.session().WaitForExit(10s).has_value());
  EXPECT_EQ(intake.Entries().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CommandsAndSubsystems, SshAskedForTest,
                         ::testing::Values(AskedCase{"AShell", {}, {"/bin/sh", "-i"}},
                                           AskedCase{
                                               "ACommandReadingAFile", {}, {"cat", "/etc/passwd"}},
                                           AskedCase{"TheSftpSubsystem", {"-s"}, {"sftp"}}),
                         [](const ::testing::TestParamInfo<AskedCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A client that asks for no terminal gets the program's line saying it needs one.
TEST(SshNoTerminalTest, TheProgramSaysItNeedsOne) {
  if (const std::string why = SshTerminalsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  SshServer server(Intake(intake.path()));
  PtyOptions options = server.Caller();
  std::replace(options.arguments.begin(), options.arguments.end(), std::string("-t"),
               std::string("-T"));
  ProgramOnTerminal caller(options);
  ASSERT_TRUE(caller.session().WaitForExit(10s).has_value());
  EXPECT_NE(caller.session().output().find("this program needs a terminal"), std::string::npos)
      << caller.session().output();
  EXPECT_EQ(intake.Entries().size(), 0u);
}

// A terminfo entry of the caller's making (Up and Down swapped), its database named in
// TERMINFO and TERMINFO_DIRS, and a locale, all sent with the session (SetEnv): the program
// draws as for any unknown terminal, Down is Down, and only the locale reaches it (Debian's
// AcceptEnv), for the program to ignore.
TEST(SshCallersEnvironmentTest, TerminfoAndLocaleOfTheCallersChoosingCountForNothing) {
  if (const std::string why = SshTerminalsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory made;
  const std::string source = made.path() + "/hostile.ti";
  std::ofstream(source) << "kelvor-hostile|made up by a caller,\n"
                           "\tcolors#256, bce, cup=\\E[%i%p1%d;%p2%dH, kcuu1=\\E[B, kcud1=\\E[A,\n";
  const CommandResult compiled =
      RunCommand("/usr/bin/tic", {"-x", "-o", made.path() + "/db", source});
  ASSERT_EQ(compiled.status, (ExitStatus{.exited = true, .code = 0})) << compiled.standard_error;
  const TempDirectory intake;
  SshServer server(Intake(intake.path()));
  PtyOptions options = server.Caller("kelvor-hostile");
  const std::string database = made.path() + "/db";
  options.arguments.insert(
      options.arguments.end() - 1,
      {"-o", "SetEnv=TERMINFO=" + database + " TERMINFO_DIRS=" + database + " LC_ALL=C LANG=C"});
  ProgramOnTerminal caller(options, Brights::kBold);
  ASSERT_TRUE(caller.ShowsModel(RunScenario({}).screen, 0, kFirstScreenBound)) << server.Log();
  const TypedKeys keys = TypedKeys::Named("Right Down");
  caller.Send(keys.Bytes(WireCharset::kUtf8));
  EXPECT_TRUE(caller.ShowsModel(RunScenario(keys.PcKeys()).screen, 0)) << "Down is Down";
  const std::vector<pid_t> programs = DescendantsRunning(server.pid(), KELVOR_BINARY);
  ASSERT_EQ(programs.size(), 1u);
  for (const std::string& entry : EnvironmentOf(programs[0])) {
    EXPECT_FALSE(entry.starts_with("TERMINFO")) << entry;
  }
}

// Bytes that come from a loopback TCP port until the other side closes or the bound passes.
std::optional<std::string> ReadFromPort(int port, std::chrono::milliseconds bound) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

// A port forwarded to the server's own SSH port would answer with its banner: the forward
// is refused, and the connection through it closes with nothing.
TEST(SshForwardingTest, ALocalForwardCarriesNothing) {
  if (const std::string why = SshTerminalsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  SshServer server(Intake(intake.path()));
  int local_port = 0;
  close(BoundLoopbackSocket(local_port));
  PtyOptions options = server.Caller();
  const std::string forward =
      std::to_string(local_port) + ":127.0.0.1:" + std::to_string(server.port());
  options.arguments.insert(options.arguments.end() - 1, {"-N", "-L", forward});
  ProgramOnTerminal caller(options);
  ASSERT_TRUE(WaitFor([&] { return !PortIsFree("127.0.0.1", local_port); }))
      << "the client did not listen for the forward";
  const std::optional<std::string> through = ReadFromPort(local_port, 5s);
  ASSERT_TRUE(through.has_value());
  EXPECT_EQ(*through, "") << "the forward reached the server's machine";
}

TEST(SshForwardingTest, ARemoteForwardIsRefused) {
  if (const std::string why = SshTerminalsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  SshServer server(Intake(intake.path()));
  PtyOptions options = server.Caller();
  options.arguments.insert(options.arguments.end() - 1,
                           {"-N", "-o", "ExitOnForwardFailure=yes", "-R", "0:127.0.0.1:9"});
  ProgramOnTerminal caller(options);
  const std::optional<ExitStatus> status = caller.session().WaitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "the client still holds a remote forward";
  EXPECT_NE(*status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_NE(caller.session().output().find("remote port forwarding failed"), std::string::npos)
      << caller.session().output();
}

// `ssh -N` opens no session, so no program runs and no idle end comes: the server itself
// drops a connection that holds no channel (the snippet's UnusedConnectionTimeout).
TEST(SshNoSessionTest, AConnectionWithoutASessionIsDropped) {
  if (const std::string why = SshTerminalsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const TempDirectory intake;
  SshServer server(Intake(intake.path()));
  PtyOptions options = server.Caller();
  options.arguments.insert(options.arguments.end() - 1, "-N");
  ProgramOnTerminal caller(options);
  const std::optional<ExitStatus> status = caller.session().WaitForExit(40s);
  ASSERT_TRUE(status.has_value()) << "a connection without a session still stands";
  EXPECT_NE(*status, (ExitStatus{.exited = true, .code = 0}));
}

}  // namespace
}  // namespace kelvor::test_support
