#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "e2e/xterm_keys.h"
#include "send_run.h"
#include "support/binkd_node.h"
#include "support/program_on_terminal.h"
#include "support/temp_directory.h"

// One name from the form to the node: the example network's program on a terminal writes the
// application of a last name, its closing screen gives the command that sends it, and that
// command, typed at a shell, delivers it to a real binkd. The file on disk, the name the
// closing line gives and the file the node stores have the same name.
namespace kelvor::test_support {
namespace {

struct NameCase {
  const char* name;
  std::string last_name;  // typed, UTF-8
  std::string stored;     // the file's name on disk and at the node, UTF-8
  std::string command;    // the closing screen's row 20 after "To send it now: "
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.name;
}

const NameCase kNames[] = {
    {"Ascii", "Smith", "SMITH.APP", "kelvor_example --send SMITH.APP"},
    // The code page's letters upper-cased, as a-z are; on disk and on the wire as UTF-8.
    {"Umlauts", "Müller-Lüdenscheidt", "MÜLLER-L.APP", "kelvor_example --send MÜLLER-L.APP"},
    // ñ has its capital in the code page, ú takes the plain U.
    {"Accents", "Núñez", "NUÑEZ.APP", "kelvor_example --send NUÑEZ.APP"},
    // Blanks stay in the name: the command quotes it, binkp escapes them.
    {"Blanks", "van der Berg", "VAN DER .APP", "kelvor_example --send 'VAN DER .APP'"},
    {"Quote", "O'Brien", "O'BRIEN.APP", "kelvor_example --send 'O'\\''BRIEN.APP'"},
};

// The form filled with the last name, confirmed, and the program left by the Exit title.
std::string FormKeysThenExit(const std::string& last_name) {
  std::string keys = TerminalBytes("Enter");
  for (const std::string& value :
       {std::string("John"), last_name, std::string("12 Main Street"), std::string("Springfield"),
        std::string("IL"), std::string("The Night Owl"), std::string("555-0100"),
        std::string("555-0199"), std::string("33600"), std::string("FrontDoor"), std::string(""),
        std::string("Wildcat!")}) {
    keys += value + TerminalBytes("Enter");
  }
  return keys + "Y" + TerminalBytes("Left Enter");
}

std::string RowText(const VtermScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.columns(); ++column) text += screen.TextAt(row, column);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class ApplicationNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ApplicationNameTest, DiskClosingLineAndNodeAgree) {
  const NameCase& c = GetParam();
  TempCurrentDirectory here;
  PtyOptions options;
  options.binary = KELVOR_EXAMPLE_BINARY;
  ProgramOnTerminal run(options);
  // The keys once the program reads them: it starts by throwing away what was typed before.
  ASSERT_TRUE(run.WaitFor([](const VtermScreen& shown) {
    return RowText(shown, 12).find("TamarackNet Application") != std::string::npos;
  })) << "no main screen";
  run.Send(FormKeysThenExit(c.last_name));
  const std::optional<ExitStatus> status = run.session().WaitForExit(ProgramOnTerminal::kWaitBound);
  ASSERT_TRUE(status.has_value()) << "still running:\n" << RowText(run.screen(), 20);
  ASSERT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << Describe(*status);

  const std::map<std::string, std::string> written = here.Entries();
  ASSERT_EQ(written.size(), 1U);
  EXPECT_EQ(written.begin()->first, c.stored);
  const std::string line = RowText(run.screen(), 20);
  EXPECT_EQ(line, std::string(17, ' ') + "To send it now: " + c.command);

  // The command as the closing screen gives it, typed at a shell in that directory.
  BinkdNode node;
  const std::filesystem::path program(KELVOR_EXAMPLE_BINARY);
  const CommandResult sent =
      RunCommand("/bin/sh",
                 {"-c", "PATH='" + program.parent_path().string() + "':/usr/bin:/bin && cd '" +
                            here.path() + "' && " + c.command + " --to " + node.endpoint()},
                 "", kSendBound);
  ASSERT_TRUE(sent.status.has_value()) << sent.standard_error;
  EXPECT_EQ(*sent.status, (ExitStatus{.exited = true, .code = 0}))
      << sent.standard_error << node.Log();
  const std::map<std::string, std::string> inbound = node.NonSecureInbound();
  ASSERT_TRUE(inbound.contains(c.stored)) << node.Log();
  EXPECT_EQ(inbound.at(c.stored), written.begin()->second);
  EXPECT_EQ(inbound.size(), 2U) << "the packet and the application, nothing else";
}

INSTANTIATE_TEST_SUITE_P(LastNames, ApplicationNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace kelvor::test_support
