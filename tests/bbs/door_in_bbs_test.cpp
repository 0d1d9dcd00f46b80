#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/online/online_session.h"
#include "e2e/typed_keys.h"
#include "support/applicant_values.h"
#include "support/cups_server.h"
#include "support/enigma_bbs.h"
#include "support/process_tree.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"

// A caller of a real BBS (ENiGMA½, set up from its bundle) applies through the program run as
// the BBS's door: logged in over telnet with Debian's client, as a UTF-8 caller and as a code
// page 437 caller, the door's screens are the program's to the cell, what they type is what is
// stored, the closing screen stays until they press a key, and a hang-up ends the door.
namespace kelvor::test_support {
namespace {

using namespace std::chrono_literals;

// The BBS's screens until the door comes up: the login, the screens before the main menu,
// the main menu, the doors menu.
constexpr auto kToTheDoorBound = 90s;
constexpr auto kScreenBound = 20s;

struct CallerCase {
  const char* name;
  const char* term;  // what the caller's client says: the BBS sends in its character set
  WireCharset charset;
};

void PrintTo(const CallerCase& c, std::ostream* out) {
  *out << c.name;
}

bool Shows(const VtermScreen& screen, const std::string& text) {
  return ShownText(screen).find(text) != std::string::npos;
}

// A menu's command typed at its prompt until the screen it leads to comes: what the prompt
// took before it was ready (a key of the screen before) is erased first with Ctrl-H, the
// BBS's Backspace.
bool Command(ProgramOnTerminal& caller, const std::string& command, const std::string& leads_to) {
  caller.Send(std::string(8, '\b') + command + "\r");
  return caller.WaitFor([&](const VtermScreen& screen) { return Shows(screen, leads_to); }, 5s);
}

// Steps through the BBS from its first screen to its doors menu and runs the door; what each
// screen is, is told by its text. A screen's key goes once, when that screen has come.
::testing::AssertionResult EnterTheDoor(ProgramOnTerminal& caller) {
  const auto deadline = std::chrono::steady_clock::now() + kToTheDoorBound;
  std::string last_sent_on;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string shown = ShownText(caller.screen());
    const bool at_prompt = Shows(caller.screen(), "cmd:");
    if (at_prompt && Shows(caller.screen(), "Doors Menu")) {
      if (Command(caller, kBbsDoorCommand, "Enter Your Info")) {
        return ::testing::AssertionSuccess();
      }
      continue;
    }
    if (at_prompt && Shows(caller.screen(), "Main Menu")) {
      Command(caller, "D", "Doors Menu");
      continue;
    }
    std::string keys;
    if (Shows(caller.screen(), "global newscan")) {
      keys = "n";
    } else if (Shows(caller.screen(), "yeah! / nAH")) {  // the onelinerz: add none
      keys = "N\r";
    } else if (Shows(caller.screen(), "smash your keyboard") ||
               (!Shows(caller.screen(), "PASSW") && Shows(caller.screen(), "lOGIN"))) {
      keys = "\r";
    } else if (Shows(caller.screen(), "PASSW")) {
      keys = std::string(kBbsUser) + "\r" + kBbsPassword + "\r";
    }
    if (!keys.empty() && shown != last_sent_on) {
      caller.Send(keys);
      last_sent_on = shown;
    }
    caller.WaitFor([&](const VtermScreen& screen) { return ShownText(screen) != shown; }, 3s);
  }
  return ::testing::AssertionFailure() << "the door never came; the caller sees:\n"
                                       << ShownText(caller.screen());
}

const online::DoorCaller kDoorCaller{.first_name = "Test", .last_name = "Caller", .node = 1};

// The door's screen and intake folder after these keys, as the program does it in-process.
struct DoorRun {
  screen::Screen screen;
  std::map<std::string, std::string> intake;
};
DoorRun InProcess(const TypedKeys& keys) {
  const TempDirectory intake;
  DoorRun run;
  run.screen = RunOnlineScenario(keys.PcKeys(), intake.path(), 15min, {}, kDoorCaller).run.screen;
  run.intake = intake.Entries();
  return run;
}

TypedKeys Backspaces(int count) {
  TypedKeys keys;
  for (int i = 0; i < count; ++i) keys = keys + TypedKeys::Backspace();
  return keys;
}

// The form from Begin: the BBS's real name edited to John Müller, the city Montréal.
TypedKeys Form() {
  std::vector<std::string> values = kSmithValues;
  TypedKeys keys = TypedKeys::Named("Enter") + Backspaces(4) + TypedKeys::Text("John") +
                   TypedKeys::Named("Enter") + Backspaces(6) + TypedKeys::Text("M\x81ller") +
                   TypedKeys::Named("Enter");
  values[3] =
      "Montr\x82"
      "al";
  for (std::size_t field = 2; field < values.size(); ++field) {
    keys = keys + TypedKeys::Text(values[field]) + TypedKeys::Named("Enter");
  }
  return keys;
}

// A BBS of the test's own storing into intake, and the caller at the door's first screen.
class DoorInBbsTest : public ::testing::TestWithParam<CallerCase> {
 protected:
  void SetUp() override {
    if (const std::string why = BbsUnavailable(); !why.empty()) GTEST_SKIP() << why;
    bbs.emplace(EnigmaBbs::Options{.intake = intake.path()});
    caller.emplace(bbs->Caller(GetParam().term), Brights::kBold, GetParam().charset);
    ASSERT_TRUE(EnterTheDoor(*caller)) << bbs->Log();
  }

  const TempDirectory intake;
  std::optional<EnigmaBbs> bbs;
  std::optional<ProgramOnTerminal> caller;
};

TEST_P(DoorInBbsTest, ACallerAppliesAndSeesTheClosingScreenBeforeTheMenu) {
  const CallerCase& c = GetParam();
  ASSERT_TRUE(caller->ShowsModel(InProcess({}).screen, 0, kScreenBound)) << bbs->Log();

  const TypedKeys form = Form();
  caller->Send(form.Bytes(c.charset));
  ASSERT_TRUE(caller->ShowsModel(InProcess(form).screen, 0, kScreenBound));

  const TypedKeys all = form + TypedKeys::Text("y") + TypedKeys::Named("Left Enter");
  caller->Send((TypedKeys::Text("y") + TypedKeys::Named("Left Enter")).Bytes(c.charset));
  const DoorRun expected = InProcess(all);
  // The closing screen stands, whole, until a key: the BBS's menu would clear it.
  ASSERT_TRUE(caller->ShowsModel(expected.screen, 0, kScreenBound));
  EXPECT_EQ(intake.Entries(), expected.intake);
  ASSERT_EQ(expected.intake.count("M\xc3\x9cLLER.APP"), 1u) << "the name stored in UTF-8";
  EXPECT_NE(expected.intake.at("M\xc3\x9cLLER.APP")
                .find("City:           Montr\x82"
                      "al\r\n"),
            std::string::npos);

  caller->Send(" ");
  EXPECT_TRUE(caller->WaitFor([](const VtermScreen& screen) { return Shows(screen, "Doors Menu"); },
                              kScreenBound))
      << ShownText(caller->screen());
}

TEST_P(DoorInBbsTest, AHangUpMidFormEndsTheDoorAtOnce) {
  const CallerCase& c = GetParam();
  const TypedKeys keys = TypedKeys::Named("Enter Enter") + TypedKeys::Text("Smi");
  caller->Send(keys.Bytes(c.charset));
  ASSERT_TRUE(caller->ShowsModel(InProcess(keys).screen, 0, kScreenBound));
  ASSERT_EQ(DescendantsRunning(bbs->pid(), KELVOR_BINARY).size(), 1u) << "the door runs";

  caller->session().Hangup();
  EXPECT_TRUE(WaitFor([&] { return DescendantsRunning(bbs->pid(), KELVOR_BINARY).empty(); }))
      << "the door goes on after the caller hung up";
  EXPECT_TRUE(intake.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Callers, DoorInBbsTest,
                         ::testing::Values(CallerCase{"Utf8Caller", "xterm", WireCharset::kUtf8},
                                           CallerCase{"Cp437Caller", "ansi", WireCharset::kCp437}),
                         [](const ::testing::TestParamInfo<CallerCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kelvor::test_support
