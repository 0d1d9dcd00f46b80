#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line/program_options.h"
#include "support/command_run.h"
#include "support/temp_directory.h"

// The built programs' command line: what goes to which stream and the exit status.
namespace kelvor::test_support {
namespace {

const std::string kVersion(command_line::ProgramVersion());
const std::string kUsage =
    "usage: kelvor [--help | --version] [--send FILE.APP] [--from ADDRESS]\n"
    "              [--to HOST[:PORT]] [--packet OUT.PKT] [--verbose]\n"
    "              [--applications DIR...] [--show FILE.APP...] [--format FORMAT]\n"
    "              [--intake DIR] [--door DROPFILE] [--idle MINUTES]\n"
    "              [--time-limit MINUTES] [--max-applications N] [--keep-free MIB]\n"
    "              [--charset auto|utf-8|cp437] [--palette pc|terminal]";
const std::string kCopyright =
    "Copyright (C) 2026 The KELVOR authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// --help in any spelling, anywhere on the line, before "--".
TEST(CommandLineTest, HelpGoesToStandardOutputWithStatusZero) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--he"}, {"--fast", "SMITH.APP", "--help"}}) {
    const CommandResult run = RunCommand(KELVOR_BINARY, arguments);
    ASSERT_TRUE(run.status.has_value()) << "still running";
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << Describe(*run.status);
    EXPECT_TRUE(run.standard_output.starts_with(kUsage + "\n")) << run.standard_output;
    EXPECT_NE(run.standard_output.find("  -V, --version  "), std::string::npos);
    EXPECT_EQ(run.standard_error, "");
  }
}

TEST(CommandLineTest, VersionNamesEachBuildsNetworkAndEchoCount) {
  struct Build {
    const char* binary;
    std::string version;
  };
  for (const Build& build : {
           Build{KELVOR_BINARY,
                 "kelvor (KELVOR) " + kVersion + "\nNetwork: none named (2 echoes)\n" + kCopyright},
           // The example network takes applications by --send: where they go is told first.
           Build{KELVOR_EXAMPLE_BINARY,
                 "kelvor_example (KELVOR) " + kVersion +
                     "\nNetwork: TamarackNet (41 echoes, version 2026-12-01)\n"
                     "--send goes to: node 1:3941/17 (Odile Br\xc3\xa4nnstr\xc3\xb6m)\n"
                     "  at the binkp host binkp.tamarack.example.org:24554\n"
                     "  from the applicant address 1:3941/9999\n" +
                     kCopyright},
       }) {
    const CommandResult run = RunCommand(build.binary, {"-V"});
    ASSERT_TRUE(run.status.has_value()) << build.binary;
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << Describe(*run.status);
    EXPECT_EQ(run.standard_output, build.version);
    EXPECT_EQ(run.standard_error, "");
  }
}

TEST(CommandLineTest, AnyOtherArgumentGivesTheUsageOnStandardErrorAndStatusTwo) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--fast"},
                                             {"-x"},
                                             {"SMITH.APP"},
                                             {""},
                                             {"--", "--help"},
                                             {"--version", "--send", "A"},
                                             {"--help=1"}}) {
    const CommandResult run = RunCommand(KELVOR_BINARY, arguments);
    ASSERT_TRUE(run.status.has_value()) << arguments[0];
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = command_line::kExitUsage}))
        << arguments[0] << ": " << Describe(*run.status);
    EXPECT_EQ(run.standard_output, "") << arguments[0];
    EXPECT_TRUE(run.standard_error.starts_with("kelvor: ")) << run.standard_error;
    EXPECT_TRUE(run.standard_error.ends_with("\n" + kUsage +
                                             "\nTry 'kelvor --help' for more information.\n"))
        << run.standard_error;
  }
}

TEST(CommandLineTest, AUsageErrorNamesTheProgramAsItWasCalled) {
  const CommandResult run = RunCommand(KELVOR_EXAMPLE_BINARY, {"--fast"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_TRUE(run.standard_error.starts_with("kelvor_example: unknown option '--fast'\n"))
      << run.standard_error;
  EXPECT_TRUE(run.standard_error.ends_with("Try 'kelvor_example --help' for more information.\n"))
      << run.standard_error;
}

// Started without a terminal, offline and online, or with an intake folder it cannot use, a
// network's build names itself as it was called, never as plain kelvor.
TEST(CommandLineTest, EveryLineWithoutATerminalNamesTheProgramAsItWasCalled) {
  const TempDirectory intake;
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {"--intake", intake.path()}, {"--intake", intake.path() + "/missing"}}) {
    const CommandResult run = RunCommand(KELVOR_EXAMPLE_BINARY, arguments);
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 1})) << Describe(*run.status);
    EXPECT_TRUE(run.standard_error.starts_with("kelvor_example: ")) << run.standard_error;
    EXPECT_EQ(run.standard_error.find("kelvor: "), std::string::npos) << run.standard_error;
  }
  // As a login shell (the online account's), called "-kelvor_example".
  const CommandResult login = RunCommand(
      "/bin/bash", {"-c", "exec -a -kelvor_example \"$0\" --fast", KELVOR_EXAMPLE_BINARY});
  EXPECT_TRUE(login.standard_error.starts_with("kelvor_example: unknown option '--fast'\n"))
      << login.standard_error;
}

TEST(CommandLineTest, AnOutputThatCannotBeWrittenIsAnError) {
  const CommandResult run = RunCommand(KELVOR_BINARY, {"--version"}, "/dev/full");
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 1})) << Describe(*run.status);
  EXPECT_EQ(run.standard_error, "kelvor: cannot write the output: No space left on device\n");
}

}  // namespace
}  // namespace kelvor::test_support
