// The network profile reader under any settings file and any .NA echo list, and the screens
// drawn with every profile it accepts.
//
// Input: the settings file's text, a byte 0, the echo list's text (no 0: no echo list text).
//
// Checked: a profile is accepted or refused with a ProfileError, nothing else; each fault of
// a refusal names one of the two files, and a line that file has. An accepted profile's texts hold
// no control character, its echoes have tags without blanks, listed once whatever their case, and
// the main screen, the echo list pages and the exit screen draw without an error, show every value
// they carry whole on one row, and keep the echo list's frame intact.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/echolist/echo_list_screens.h"
#include "app/form/applicant_record.h"
#include "app/shell/exit_screen.h"
#include "app/shell/menu_drawing.h"
#include "console/console.h"
#include "console/program_end.h"
#include "fuzz_check.h"
#include "network/screen_layout.h"
#include "network/settings_table.h"
#include "profile/profile_error.h"
#include "profile/profile_reader.h"
#include "profile/profile_text.h"
#include "screen/screen.h"
#include "support/scripted_host.h"

namespace kelvor::fuzz {
namespace {

constexpr std::string_view kSettingsFile = "network.conf";
constexpr std::string_view kAreaListFile = "NETWORK.NA";

void CheckRefusal(const profile::Diagnostic& error, std::string_view settings_text,
                  std::string_view area_list_text) {
  Require(!error.reason.empty(), "a refusal says what is wrong");
  const std::string location = error.Location();
  for (const auto& [file, text] :
       {std::pair{kSettingsFile, settings_text}, std::pair{kAreaListFile, area_list_text}}) {
    if (location == file) return;
    if (!location.starts_with(std::string(file) + ":")) continue;
    const std::string number = location.substr(file.size() + 1);
    Require(
        !number.empty() && number.size() < 8 &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }),
        "a refusal names a line by its number");
    const int line = std::stoi(number);
    Require(line >= 1 && line <= static_cast<int>(profile::SplitLines(text).size()),
            "a refusal names a line the file has");
    return;
  }
  Require(false, "a refusal names one of the profile's files");
}

bool Showable(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void CheckAcceptedTexts(const network::NetworkProfile& profile) {
  const network::NetworkSettings& settings = profile.settings;
  for (const network::Setting& setting : network::kSettings) {
    if (const std::string* value = network::ValueOf(settings, setting)) {
      Require(!value->empty() && Showable(*value), "a value is showable text");
    }
  }
  Require(!profile.echo_list.empty(), "an accepted echo list has an echo");
  std::set<std::string> tags;
  for (const network::EchoListEntry& echo : profile.echo_list) {
    Require(!echo.tag.empty() && echo.tag.find_first_of(" \t\xFF") == std::string::npos,
            "a tag is one word");
    Require(Showable(echo.tag) && Showable(echo.description), "an echo is showable text");
    Require(tags.insert(UpperCase(echo.tag)).second, "a tag is listed once, whatever its case");
  }
}

// The rows of a screen as text.
std::vector<std::string> Rows(const screen::Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen::kRows; ++row) {
    std::string text;
    for (int column = 1; column <= screen::kColumns; ++column) {
      text += static_cast<char>(screen.At(row, column).glyph);
    }
    rows.push_back(std::move(text));
  }
  return rows;
}

void RequireOnOneRow(const screen::Screen& screen, std::string_view value, const char* property) {
  const std::vector<std::string> rows = Rows(screen);
  Require(std::any_of(rows.begin(), rows.end(),
                      [value](const std::string& row) { return row.find(value) != row.npos; }),
          property);
}

void CheckMainScreen(const network::NetworkSettings& settings) {
  test_support::ScriptedHost host({}, /*stdout_is_screen=*/false);
  console::Console console(host);
  try {
    shell::DrawMainScreen(console, settings);
  } catch (const console::ProgramEnd&) {
    Require(false, "the main screen draws without an error");
  }
  if (settings.network_name) {
    RequireOnOneRow(console.screen(), *settings.network_name, "the main screen shows the name");
  }
  RequireOnOneRow(console.screen(), network::CreditLine(settings),
                  "the main screen shows the credit line");
}

void CheckExitScreen(const network::NetworkSettings& settings) {
  test_support::ScriptedHost host({}, /*stdout_is_screen=*/false);
  console::Console console(host);
  try {
    shell::ShowExitScreen(console, form::ApplicantRecord{}, settings);
  } catch (const console::ProgramEnd& end) {
    Require(end.status == 0 && host.standard_output().empty(),
            "the exit screen draws without an error");
  }
  for (const auto* value :
       {&settings.network_name, &settings.coordinator_bbs, &settings.coordinator_node}) {
    if (*value) RequireOnOneRow(console.screen(), **value, "the exit screen shows each value");
  }
  RequireOnOneRow(console.screen(), network::CreditLine(settings),
                  "the exit screen shows the credit line");
}

void CheckEchoListPages(const network::NetworkProfile& profile) {
  const std::size_t pages = profile.echo_list.size() / echolist::kEntriesPerPage + 2;
  test_support::ScriptedHost host(std::vector<std::string>(pages, " "), /*stdout_is_screen=*/false);
  console::Console console(host);
  try {
    echolist::ViewEchoList(console, profile.echo_list, profile.settings);
  } catch (const console::ProgramEnd&) {
    Require(false, "the echo list draws without an error");
  } catch (const test_support::ScriptEnded&) {
    Require(false, "the echo list takes one key a page");
  }
  const int right_side = network::kEchoListFrameColumn + network::kEchoListFrameInnerWidth + 1;
  std::size_t shown = 0;
  for (const screen::Screen& page : host.screens_at_waits()) {
    for (int row = 5; row <= 21; ++row) {
      Require(page.At(row, right_side).glyph == 0xB3, "the echo list's frame stays whole");
    }
    if (profile.settings.coordinator_node) {
      RequireOnOneRow(page, *profile.settings.coordinator_node, "the header shows the node");
    }
    for (std::size_t i = 0; i < echolist::kEntriesPerPage && shown < profile.echo_list.size();
         ++i, ++shown) {
      RequireOnOneRow(page, network::PrintOutLine(profile.echo_list[shown]),
                      "a page shows each of its echoes on one row");
    }
  }
  Require(shown == profile.echo_list.size(), "every echo is shown");
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor;
  using namespace kelvor::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\0'), input.size());
  const std::string_view settings_text = input.substr(0, split);
  const std::string_view area_list_text = input.substr(std::min(split + 1, input.size()));
  network::NetworkProfile profile;
  try {
    profile =
        profile::ParseProfile(settings_text, kSettingsFile, area_list_text, kAreaListFile).profile;
  } catch (const profile::ProfileError& error) {
    Require(!error.errors().empty(), "a refusal names a fault");
    for (const profile::Diagnostic& fault : error.errors()) {
      CheckRefusal(fault, settings_text, area_list_text);
    }
    return 0;
  }
  CheckAcceptedTexts(profile);
  CheckMainScreen(profile.settings);
  CheckExitScreen(profile.settings);
  CheckEchoListPages(profile);
  return 0;
}
