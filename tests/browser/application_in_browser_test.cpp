#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/key_strings.h"
#include "screen/attribute.h"
#include "support/applicant_values.h"
#include "support/cups_server.h"
#include "support/headless_browser.h"
#include "support/online_service_files.h"
#include "support/program_on_terminal.h"
#include "support/scenario.h"
#include "support/screen_text.h"
#include "support/shellinabox_server.h"
#include "support/temp_directory.h"

// A caller with only a web browser applies: the program served by shellinabox as the shipped
// example configures it, typed into by headless Chromium with real key events, its page read
// cell by cell and as a screenshot against the same keys on libvterm.
namespace kelvor::test_support {
namespace {

using nlohmann::json;

constexpr std::chrono::seconds kPageBound{20};
// The installed paths and the service's user that the example names, as configured for the
// plain program.
constexpr char kInstalledProgram[] = "/usr/bin/kelvor";
constexpr char kInstalledIntake[] = "/var/lib/kelvor/intake";
constexpr char kInstalledColours[] = "/usr/share/kelvor/shellinabox-pc-colours.css";
constexpr char kServiceUser[] = "/:kelvor:kelvor:";

// The PC colour of a colour number as shellinabox (and ANSI) numbers them: red 1, blue 4.
int PcColour(int ansi) {
  static constexpr std::array<int, 8> kLow = {0, 4, 2, 6, 1, 5, 3, 7};
  return kLow[static_cast<std::size_t>(ansi % 8)] + (ansi >= 8 ? 8 : 0);
}

// The PC's palette, which packaging/online/shellinabox-pc-colours.css gives the page.
using Rgb = std::array<int, 3>;
constexpr std::array<Rgb, 16> kPcPalette = {{{0x00, 0x00, 0x00},
                                             {0x00, 0x00, 0xaa},
                                             {0x00, 0xaa, 0x00},
                                             {0x00, 0xaa, 0xaa},
                                             {0xaa, 0x00, 0x00},
                                             {0xaa, 0x00, 0xaa},
                                             {0xaa, 0x55, 0x00},
                                             {0xaa, 0xaa, 0xaa},
                                             {0x55, 0x55, 0x55},
                                             {0x55, 0x55, 0xff},
                                             {0x55, 0xff, 0x55},
                                             {0x55, 0xff, 0xff},
                                             {0xff, 0x55, 0x55},
                                             {0xff, 0x55, 0xff},
                                             {0xff, 0xff, 0x55},
                                             {0xff, 0xff, 0xff}}};

std::string Script(const std::string& name) {
  return ReadScript(std::string(KELVOR_BROWSER_SCRIPTS) + "/" + name);
}

// A cell of shellinabox's page: its text and colours as the page numbers them.
struct PageCell {
  std::string text;
  int foreground = -1;
  int background = -1;
};
using PageScreen = std::vector<std::vector<PageCell>>;

PageScreen ReadPage(HeadlessBrowser& browser, const std::string& script) {
  PageScreen screen;
  for (const json& row : browser.Execute(script)) {
    std::vector<PageCell> cells;
    for (const json& cell : row) {
      cells.push_back({cell[0].get<std::string>(), cell[1].get<int>(), cell[2].get<int>()});
    }
    screen.push_back(std::move(cells));
  }
  return screen;
}

// Whether the page's cell shows the emulator's: a blank by its background alone, as its
// foreground cannot be seen.
bool ShowsTheSame(const PageCell& shown, const std::string& text,
                  const std::optional<screen::Attribute>& attribute) {
  if (shown.text != text || !attribute.has_value() || shown.background < 0 ||
      PcColour(shown.background) != screen::BackgroundOf(*attribute)) {
    return false;
  }
  return text == " " ||
         (shown.foreground >= 0 && PcColour(shown.foreground) == screen::ForegroundOf(*attribute));
}

// One line of Differences.
std::string CellDifference(int row, int column, const PageCell& shown, const std::string& text,
                           const std::optional<screen::Attribute>& attribute) {
  std::ostringstream out;
  out << "row " << row << " column " << column << ": the page shows '" << shown.text << "' in "
      << (shown.foreground >= 0 ? PcColour(shown.foreground) : -1) << "/"
      << (shown.background >= 0 ? PcColour(shown.background) : -1) << ", the emulator '" << text
      << "' in ";
  if (attribute) {
    out << screen::ForegroundOf(*attribute) << "/" << screen::BackgroundOf(*attribute);
  } else {
    out << "no PC colours";
  }
  out << "\n";
  return out.str();
}

// "" when the page shows what the emulator shows in every cell of its window above row
// `below` (a blank by its background alone, as its foreground cannot be seen), else the
// first cells that differ.
std::string Differences(const PageScreen& page, const VtermScreen& expected, int below) {
  if (static_cast<int>(page.size()) != expected.rows()) {
    return "the page has " + std::to_string(page.size()) + " rows, the emulator " +
           std::to_string(expected.rows());
  }
  std::string out;
  int found = 0;
  for (int row = 1; row < below && row <= expected.rows() && found < 8; ++row) {
    const std::vector<PageCell>& cells = page[static_cast<std::size_t>(row - 1)];
    for (int column = 1; column <= expected.columns() && found < 8; ++column) {
      const PageCell shown = column <= static_cast<int>(cells.size())
                                 ? cells[static_cast<std::size_t>(column - 1)]
                                 : PageCell{" ", -1, -1};
      const std::string text = expected.TextAt(row, column);
      const auto attribute = expected.AttributeAt(row, column, Brights::kPalette);
      if (ShowsTheSame(shown, text, attribute)) continue;
      ++found;
      out += CellDifference(row, column, shown, text, attribute);
    }
  }
  return out;
}

Rgb PixelColour(const json& counted) {
  return {counted[0].get<int>(), counted[1].get<int>(), counted[2].get<int>()};
}

bool IsShade(const std::string& text) {
  return text == "░" || text == "▒" || text == "▓";
}

// A key as three parties see it: WebDriver's value for it, the bytes an xterm sends for it
// (to the reference terminal), and the PC key string the program should read.
struct Key {
  std::string web;
  std::string xterm;
  std::string pc;
};
const Key kEnterKey = {web_keys::kEnter, "\r", console::keys::kEnter};
const Key kBackspaceKey = {web_keys::kBackspace, "\x7f", console::keys::kBackspace};
const Key kRightKey = {web_keys::kRight, "\x1b[C", console::keys::kRight};
const Key kLeftKey = {web_keys::kLeft, "\x1b[D", console::keys::kLeft};
const Key kEAcuteKey = {"\xc3\xa9", "\xc3\xa9", "\x82"};  // é: UTF-8 typed, 0x82 in code page 437

std::vector<Key> Text(const std::string& ascii) {
  std::vector<Key> keys;
  for (const char c : ascii)
    keys.push_back({std::string(1, c), std::string(1, c), std::string(1, c)});
  return keys;
}

std::vector<Key> operator+(std::vector<Key> keys, const std::vector<Key>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// The program in the browser and, beside it, on a pseudo-terminal of the page's size with
// libvterm; both get the same keys.
class ApplicationInBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.emplace(WebTerminalArguments(), ShellinaboxServer::Replacements{
                                                {kServiceUser, ServiceUser()},
                                                {kInstalledIntake, intake_.path()},
                                                {kInstalledProgram, KELVOR_BINARY},
                                                {kInstalledColours, KELVOR_SHELLINABOX_COLOURS}});
    browser_.Open(server_->url());
    ASSERT_TRUE(WaitFor(
        [&] {
          return browser_
              .Execute("return !!(window.shellinabox && window.shellinabox.terminalWidth)")
              .get<bool>();
        },
        kPageBound))
        << "the page's terminal never started; shellinaboxd's log:\n"
        << server_->Log();
    const json size = browser_.Execute(
        "return [window.shellinabox.terminalHeight, window.shellinabox.terminalWidth]");
    PtyOptions options;
    options.term = "xterm";  // what shellinabox sets
    options.locale = "C";    // shellinabox passes no locale
    options.rows = size[0].get<int>();
    options.columns = size[1].get<int>();
    options.arguments = {"--intake", reference_folder_.path()};  // as the service runs it
    options.working_directory = reference_folder_.path();
    reference_.emplace(options, Brights::kPalette);
    ASSERT_TRUE(reference_->ShowsModel(RunScenario({}).screen, 0)) << "the reference terminal";
    cells_script_ = Script("shellinabox_cells.js");
  }

  static std::string ServiceUser() {
    return "/:" + std::to_string(geteuid()) + ":" + std::to_string(getegid()) + ":";
  }

  // Keys typed in the browser and on the reference terminal; waits until the reference
  // shows what the program should, then until the page shows the same.
  ::testing::AssertionResult TypeEverywhere(const std::vector<Key>& keys) {
    std::vector<std::string> web;
    std::string xterm;
    for (const Key& key : keys) {
      web.push_back(key.web);
      xterm += key.xterm;
      typed_.push_back(key.pc);
    }
    browser_.Press(web);
    reference_->Send(xterm);
    if (auto shown = reference_->ShowsModel(RunScenario(typed_).screen, 0); !shown) {
      return shown << " (the reference terminal)";
    }
    return PageShowsReference();
  }

  // The page as the reference terminal, every row or those above `below`.
  ::testing::AssertionResult PageShowsReference(int below = 1000) {
    std::string differences;
    const bool same = WaitFor(
        [&] {
          differences = Differences(ReadPage(browser_, cells_script_), reference_->screen(), below);
          return differences.empty();
        },
        kPageBound);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the page differs from the emulator:\n" << differences;
  }

  TempDirectory intake_;
  TempDirectory reference_folder_;
  std::optional<ShellinaboxServer> server_;
  HeadlessBrowser browser_;
  std::optional<ProgramOnTerminal> reference_;
  std::string cells_script_;
  std::vector<std::string> typed_;  // the PC keys so far
};

// The local addresses of the sockets listening on a TCP port, as the kernel lists them
// (/proc/net/tcp and tcp6: hex address and port, state 0A for LISTEN).
std::set<std::string> ListeningAddresses(int port) {
  std::set<std::string> addresses;
  char hex_port[8];
  std::snprintf(hex_port, sizeof hex_port, "%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(ReadFileBytes(table));
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const std::size_t colon = local.find(':');
      if (state == "0A" && colon != std::string::npos && local.substr(colon + 1) == hex_port) {
        addresses.insert(local.substr(0, colon));
      }
    }
  }
  return addresses;
}

// Whether a cell of the screenshot has the colours of the emulator's cell: a blank its paper
// alone, a shade its ink and its paper, any other glyph its paper among others.
bool ScreenshotCellRight(const json& colours, const std::string& text,
                         screen::Attribute attribute) {
  const Rgb paper = kPcPalette[static_cast<std::size_t>(screen::BackgroundOf(attribute))];
  const Rgb ink = kPcPalette[static_cast<std::size_t>(screen::ForegroundOf(attribute))];
  if (text == " ") return colours.size() == 1 && PixelColour(colours[0]) == paper;
  if (IsShade(text)) {
    const std::set<Rgb> two = {PixelColour(colours[0]), PixelColour(colours[1])};
    return colours.size() >= 2 && two == std::set<Rgb>{ink, paper};
  }
  return PixelColour(colours[0]) == paper;
}

// How many pixel lines of the kind (0 rows, 1 columns) cross every one of the `count` probed
// cells from `first` on.
std::size_t LinesThrough(const json& probed, std::size_t first, std::size_t count, int line_kind) {
  std::set<int> through;
  for (std::size_t i = 0; i < count; ++i) {
    std::set<int> lines;
    for (const json& line : probed[first + i][line_kind]) lines.insert(line.get<int>());
    if (i == 0) {
      through = lines;
      continue;
    }
    std::set<int> both;
    for (int line : lines) {
      if (through.contains(line)) both.insert(line);
    }
    through = both;
  }
  return through.size();
}

// The whole application typed as key events lands in the intake folder byte for byte, and
// every step shows on the page as on libvterm; the confirmation's screenshot shows the
// form's frame as unbroken lines and every cell in the PC colours the program drew.
TEST_F(ApplicationInBrowserTest, TypedApplicationLandsExactlyAndTheFormShowsAsDrawn) {
  EXPECT_EQ(ListeningAddresses(server_->port()), std::set<std::string>{"0100007F"})
      << "shellinaboxd listens on 127.0.0.1 alone (--localhost-only)";
  ASSERT_TRUE(PageShowsReference()) << "the main screen";
  ASSERT_TRUE(TypeEverywhere({kRightKey})) << "the Echos title";
  ASSERT_TRUE(TypeEverywhere({kLeftKey})) << "back on Begin";
  ASSERT_TRUE(TypeEverywhere({kEnterKey})) << "the empty form";
  // The first value mistyped and mended; the city with a letter beyond ASCII (UTF-8 from the
  // page, code page 437 in the program and its file); the rest typed straight.
  ASSERT_TRUE(TypeEverywhere(Text("Jonn") + std::vector<Key>{kBackspaceKey, kBackspaceKey}))
      << "Backspace";
  ASSERT_TRUE(TypeEverywhere(Text("hn") + std::vector<Key>{kEnterKey}));
  const std::size_t city = 3;
  for (std::size_t field = 1; field < kSmithValues.size(); ++field) {
    const std::vector<Key> value = field == city
                                       ? Text("Montr") + std::vector<Key>{kEAcuteKey} + Text("al")
                                       : Text(kSmithValues[field]);
    ASSERT_TRUE(TypeEverywhere(value + std::vector<Key>{kEnterKey})) << "field " << field + 1;
  }

  // The screenshot at the confirmation, cell for cell against the emulator.
  const VtermScreen& expected = reference_->screen();
  const Rgb frame_ink = kPcPalette[11];
  const Rgb frame_paper = kPcPalette[0];
  json probes = json::array();
  std::vector<std::pair<int, int>> top_edge, bottom_edge, left_edge, right_edge;
  for (int column = 6; column <= 65; ++column) {
    if (column < 50 || column > 64) top_edge.emplace_back(5, column);  // " Entering Info "
    bottom_edge.emplace_back(22, column);
  }
  for (int row = 6; row <= 21; ++row) {
    left_edge.emplace_back(row, 5);
    right_edge.emplace_back(row, 66);
  }
  for (const auto* edge : {&top_edge, &bottom_edge, &left_edge, &right_edge}) {
    for (const auto& [row, column] : *edge) probes.push_back({row, column, frame_ink, frame_paper});
  }
  const json shot = browser_.ExecuteAsync(Script("screenshot_cells.js"),
                                          {browser_.ScreenshotPng(), 25, 80, probes});
  ASSERT_FALSE(shot.contains("error")) << shot["error"];

  int wrong_cells = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const json& colours =
          shot["cells"][static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      const std::string text = expected.TextAt(row, column);
      const auto attribute = expected.AttributeAt(row, column, Brights::kPalette);
      ASSERT_TRUE(attribute.has_value()) << row << "," << column;
      if (!ScreenshotCellRight(colours, text, *attribute) && ++wrong_cells <= 8) {
        ADD_FAILURE() << "the screenshot's cell at row " << row << " column " << column << " ('"
                      << text << "') shows " << colours.dump();
      }
    }
  }
  EXPECT_EQ(wrong_cells, 0);

  // An edge is unbroken when some pixel line crosses every one of its cells.
  std::size_t probe = 0;
  const auto unbroken = [&](const std::vector<std::pair<int, int>>& edge, int line_kind) {
    const std::size_t lines = LinesThrough(shot["probed"], probe, edge.size(), line_kind);
    probe += edge.size();
    return lines;
  };
  constexpr int kPixelRows = 0;
  constexpr int kPixelColumns = 1;
  EXPECT_GE(unbroken(top_edge, kPixelRows), 2u) << "the top edge's double line";
  EXPECT_GE(unbroken(bottom_edge, kPixelRows), 2u) << "the bottom edge's double line";
  EXPECT_GE(unbroken(left_edge, kPixelColumns), 1u) << "the left edge";
  EXPECT_GE(unbroken(right_edge, kPixelColumns), 1u) << "the right edge";

  // Y writes the application into the intake folder.
  browser_.Type("y");
  const std::string written = intake_.path() + "/SMITH.APP";
  std::string application = ReadFixture("SMITH.APP");
  const std::string& fixture_city = kSmithValues[city];
  application.replace(application.find(fixture_city), fixture_city.size(),
                      "Montr\x82"
                      "al");
  ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(written) == application; }, kPageBound))
      << "the intake folder holds: " << ::testing::PrintToString(intake_.Entries());
  EXPECT_EQ(intake_.Entries().size(), 1u);
  reference_->Send("Y");
  std::vector<std::string> confirmed = typed_;
  confirmed.emplace_back("y");
  const screen::Screen main_screen = [&] {
    const TempCurrentDirectory scratch;  // the in-process run writes its SMITH.APP there
    return RunScenario(confirmed).screen;
  }();
  ASSERT_TRUE(reference_->ShowsModel(main_screen, 0));
  EXPECT_TRUE(PageShowsReference()) << "the main screen again";

  // Exit: the closing screen stays on the page above the row where the program leaves the
  // cursor, where shellinabox says the session closed.
  browser_.Press({web_keys::kRight, web_keys::kRight, web_keys::kEnter});
  reference_->Send("\x1b[C\x1b[C\r");
  ASSERT_EQ(reference_->session().WaitForExit(ProgramOnTerminal::kWaitBound),
            (ExitStatus{.exited = true, .code = 0}));
  EXPECT_TRUE(PageShowsReference(reference_->screen().CursorRow())) << "the closing screen";
}

}  // namespace
}  // namespace kelvor::test_support
