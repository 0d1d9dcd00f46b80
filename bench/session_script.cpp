#include "session_script.h"

#include <stdexcept>

#include "app/echolist/echo_list_screens.h"
#include "console/key_strings.h"
#include "support/scenario.h"
#include "support/temp_directory.h"

namespace kelvor::bench {
namespace {

// One applicant, every field filled but the alias, which is left empty.
const std::vector<std::pair<std::string, std::string>> kFields = {
    {"first name", "John"},     {"last name", "Smith"}, {"street", "12 Main Street"},
    {"city", "Springfield"},    {"state", "IL"},        {"BBS name", "The Night Owl"},
    {"BBS number", "555-0100"}, {"voice", "555-0199"},  {"modem speed", "33600"},
    {"mailer", "FrontDoor"},    {"alias (empty)", ""},  {"BBS software", "Wildcat!"},
};

std::vector<std::string> Typed(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  keys.push_back(console::keys::kEnter);
  return keys;
}

}  // namespace

std::vector<SessionStep> SessionSteps(const network::NetworkProfile& profile) {
  std::vector<SessionStep> steps = {
      {"start", {}},
      {"Down to Exit", {console::keys::kDown}},
      {"Up to Begin", {console::keys::kUp}},
      {"Right to Echos", {console::keys::kRight}},
      {"Down to Print", {console::keys::kDown}},
      {"Up to View", {console::keys::kUp}},
      {"Right to Exit title", {console::keys::kRight}},
      {"Left to Echos", {console::keys::kLeft}},
      {"Left to Info", {console::keys::kLeft}},
      {"Left to Exit title", {console::keys::kLeft}},
      {"Right to Info", {console::keys::kRight}},
      {"Enter the form", {console::keys::kEnter}},
  };
  int number = 1;
  for (const auto& [name, value] : kFields) {
    steps.push_back({"field " + std::to_string(number++) + ": " + name, Typed(value)});
  }
  steps.push_back({"confirm with y", {"y"}});
  steps.push_back({"view the echo list", {console::keys::kRight, console::keys::kEnter}});
  const std::size_t entries = profile.echo_list.size();
  const std::size_t pages = (entries + echolist::kEntriesPerPage - 1) / echolist::kEntriesPerPage;
  for (std::size_t page = 2; page <= pages; ++page) {
    steps.push_back({"next page: " + std::to_string(page) + " of " + std::to_string(pages), {" "}});
  }
  // With no entries at all the list opens on its closing page.
  if (pages > 0) steps.push_back({"next page: end of list", {" "}});
  steps.push_back({"back to the menu", {" "}});
  steps.push_back({"exit screen", {console::keys::kLeft, console::keys::kEnter}});
  return steps;
}

std::vector<std::string> SessionKeys(const network::NetworkProfile& profile) {
  std::vector<std::string> keys;
  for (const SessionStep& step : SessionSteps(profile)) {
    keys.insert(keys.end(), step.keys.begin(), step.keys.end());
  }
  return keys;
}

std::vector<std::string> PrintKeys() {
  // Right to the Echos menu, Down to Print, Enter; a key for the notice after the print-out.
  return {console::keys::kRight, console::keys::kDown, console::keys::kEnter, " "};
}

std::vector<PresentedStep> PresentSession(const network::NetworkProfile& profile) {
  test_support::TempCurrentDirectory directory;
  const std::vector<std::string> keys = SessionKeys(profile);
  const test_support::ScenarioOutcome outcome = test_support::RunScenario(keys, profile);
  if (!outcome.ended || outcome.screens_at_waits.size() != keys.size()) {
    throw std::runtime_error("the session did not wait once per key and end on the last one: " +
                             std::to_string(outcome.screens_at_waits.size()) + " waits for " +
                             std::to_string(keys.size()) + " keys");
  }
  // Wait i shows what key i-1 did; the screen after the last key is the one it ended on.
  std::vector<screen::Screen> frames = outcome.screens_at_waits;
  frames.push_back(outcome.screen);
  std::vector<PresentedStep> presented;
  std::size_t next = 0;
  for (const SessionStep& step : SessionSteps(profile)) {
    PresentedStep part{step.name, {}};
    const std::size_t count = step.keys.empty() ? 1 : step.keys.size();
    for (std::size_t i = 0; i < count; ++i) part.frames.push_back(frames[next++]);
    presented.push_back(std::move(part));
  }
  return presented;
}

}  // namespace kelvor::bench
