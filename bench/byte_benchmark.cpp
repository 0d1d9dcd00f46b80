// Bytes on the wire for a fixed session: our renderer against ncurses, a plain full repaint
// and two floors, step by step, on each terminal configuration.
//
// The session runs in-process; every screen the program presents (one per key) goes through
// each output in turn. Each output is also fed to an emulated terminal and checked against
// the frame, so no output is counted that would not show the screen.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "full_repaint.h"
#include "glyph_floors.h"
#include "goal_rows.h"
#include "measured_terminal.h"
#include "ncurses_output.h"
#include "profile/profile_reader.h"
#include "session_script.h"
#include "support/command_run.h"
#include "support/cp437_locale.h"
#include "support/cp437_wire.h"
#include "support/shown_screen_diff.h"
#include "support/temp_directory.h"
#include "support/vterm_screen.h"
#include "terminal/renderer.h"

namespace {

using kelvor::bench::PresentedStep;
using kelvor::bench::WireFormat;
using kelvor::screen::Screen;
using kelvor::terminal::TerminalCapabilities;
using kelvor::test_support::Brights;

constexpr double kNcursesGoal = 0.8;
constexpr double kTightFloorGoal = 1.10;

// A terminal, a locale and a network the session is measured with.
struct Configuration {
  const char* name;
  const char* description;
  const char* term;
  bool cp437_locale;
  bool example_network;
  bool tight_floor_goal;
  bool colorterm_24_bit = false;  // COLORTERM=truecolor: the PC's exact colours
  // The entry ncurses draws with, when not term's: one with the same 24-bit colours.
  const char* ncurses_term = nullptr;
};

// xterm-256color with direct colour (terminfo's RGB), its colours in the same ISO 8613-6 form
// with semicolons as the program sends, so ncurses draws the same 24-bit colours; compiled
// with tic into a folder of the benchmark's own.
constexpr const char* kDirectColourEntry = "kelvor-direct";
constexpr const char* kDirectColourSource =
    "kelvor-direct|xterm-256color with 24-bit colours as 38;2;r;g;b,\n"
    "\tRGB, colors#0x1000000, pairs#0x10000, ccc@, initc@, oc@,\n"
    "\tsetaf=\\E[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
    "\tsetab=\\E[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
    "\tuse=xterm-256color,\n";

// The direct-colour entry, compiled into a temporary folder that ncurses looks in first.
class DirectColourTerminfo {
 public:
  DirectColourTerminfo() {
    const std::string source = directory_.path() + "/direct.ti";
    if (FILE* file = std::fopen(source.c_str(), "w")) {
      std::fputs(kDirectColourSource, file);
      std::fclose(file);
    }
    const std::string database = directory_.path() + "/db";
    const kelvor::test_support::CommandResult result =
        kelvor::test_support::RunCommand("/usr/bin/tic", {"-x", "-o", database, source});
    if (result.status != kelvor::test_support::ExitStatus{.exited = true, .code = 0}) {
      throw std::runtime_error("tic: " + result.standard_error);
    }
    // The empty entry after the colon is ncurses' own database.
    setenv("TERMINFO_DIRS", (database + ":").c_str(), 1);
  }
  ~DirectColourTerminfo() { unsetenv("TERMINFO_DIRS"); }
  DirectColourTerminfo(const DirectColourTerminfo&) = delete;
  DirectColourTerminfo& operator=(const DirectColourTerminfo&) = delete;

 private:
  kelvor::test_support::TempDirectory directory_;
};

const std::vector<Configuration> kConfigurations = {
    {"xterm-256color", "TERM=xterm-256color, C.UTF-8, the default network", "xterm-256color", false,
     false, true},
    {"TERM=linux", "TERM=linux (8 colours, brights as bold), C.UTF-8, the default network", "linux",
     false, false, true},
    {"code page 437", "TERM=xterm-256color, a code page 437 locale, the default network",
     "xterm-256color", true, false, false},
    {"example network", "TERM=xterm-256color, C.UTF-8, the example network's 41 echoes",
     "xterm-256color", false, true, false},
    {"24-bit colour",
     "TERM=xterm-256color with COLORTERM=truecolor (the PC's VGA colours), C.UTF-8, the default "
     "network; ncurses on the same entry with terminfo's RGB",
     "xterm-256color", false, false, false, true, kDirectColourEntry},
};

struct Bytes {
  std::size_t kelvor = 0, ncurses = 0, full_repaint = 0, changed_glyphs = 0, tight_floor = 0;
  Bytes& operator+=(const Bytes& more) {
    kelvor += more.kelvor;
    ncurses += more.ncurses;
    full_repaint += more.full_repaint;
    changed_glyphs += more.changed_glyphs;
    tight_floor += more.tight_floor;
    return *this;
  }
};

// An output's bytes shown on an emulated terminal, checked against every frame.
class CheckedOutput {
 public:
  CheckedOutput(std::string name, bool cp437_bytes, Brights brights)
      : name_(std::move(name)),
        cp437_bytes_(cp437_bytes),
        brights_(brights),
        shown_(kelvor::screen::kRows, kelvor::screen::kColumns) {}

  std::size_t Show(const std::string& bytes, const Screen& frame, const std::string& step) {
    shown_.Feed(cp437_bytes_ ? kelvor::test_support::Cp437ToUtf8(bytes) : bytes);
    const std::string difference =
        kelvor::test_support::ShownScreenDiff(shown_, frame, kelvor::screen::kRows, brights_);
    if (!difference.empty() && !failed_) {
      std::fprintf(stderr, "%s does not show the screen of step \"%s\":\n%s\n", name_.c_str(),
                   step.c_str(), difference.c_str());
      failed_ = true;
    }
    return bytes.size();
  }
  bool failed() const { return failed_; }

 private:
  std::string name_;
  bool cp437_bytes_;
  Brights brights_;
  kelvor::test_support::VtermScreen shown_;
  bool failed_ = false;
};

// The locale a configuration runs in: ncurses writes wide characters in its code set.
class ConfigurationLocale {
 public:
  explicit ConfigurationLocale(bool cp437) {
    const char* name = "C.UTF-8";
    if (cp437) {
      cp437_.emplace();
      for (const std::string& entry : cp437_->Environment()) {
        if (entry.rfind("LOCPATH=", 0) == 0) setenv("LOCPATH", entry.c_str() + 8, 1);
      }
      name = kelvor::test_support::Cp437Locale::kName;
    }
    if (std::setlocale(LC_ALL, name) == nullptr) {
      throw std::runtime_error(std::string("no locale ") + name);
    }
  }
  ~ConfigurationLocale() {
    unsetenv("LOCPATH");
    std::setlocale(LC_ALL, "C.UTF-8");
  }
  ConfigurationLocale(const ConfigurationLocale&) = delete;
  ConfigurationLocale& operator=(const ConfigurationLocale&) = delete;

 private:
  std::optional<kelvor::test_support::Cp437Locale> cp437_;
};

double Ratio(std::size_t a, std::size_t b) {
  return static_cast<double>(a) / static_cast<double>(b);
}

void PrintRow(const std::string& step, const std::string& frames, const Bytes& bytes) {
  std::printf("| %-26s | %6s | %7zu | %7zu | %12zu | %14zu | %11zu |\n", step.c_str(),
              frames.c_str(), bytes.kelvor, bytes.ncurses, bytes.full_repaint, bytes.changed_glyphs,
              bytes.tight_floor);
}

void PrintHeader() {
  std::printf("| %-26s | %6s | %7s | %7s | %12s | %14s | %11s |\n", "step", "frames", "kelvor",
              "ncurses", "full repaint", "changed glyphs", "tight floor");
  std::printf("|%s|%s:|%s:|%s:|%s:|%s:|%s:|\n", std::string(28, '-').c_str(),
              std::string(7, '-').c_str(), std::string(8, '-').c_str(), std::string(8, '-').c_str(),
              std::string(13, '-').c_str(), std::string(15, '-').c_str(),
              std::string(12, '-').c_str());
}

kelvor::network::NetworkProfile ProfileOf(const Configuration& configuration) {
  if (!configuration.example_network) return kelvor::network::BuiltInProfile();
  return kelvor::profile::ReadProfileFolder(std::filesystem::path(KELVOR_NETWORK_FOLDERS) /
                                            "example")
      .profile;
}

// The session on one configuration: its step table, its totals.
Bytes Measure(const Configuration& configuration, bool& failed) {
  const std::vector<PresentedStep> session =
      kelvor::bench::PresentSession(ProfileOf(configuration));
  const TerminalCapabilities capabilities = kelvor::bench::CapabilitiesOf(
      configuration.term, configuration.cp437_locale, configuration.colorterm_24_bit);
  using kelvor::terminal::ColourForm;
  const WireFormat format{.cp437_bytes = capabilities.cp437_glyphs,
                          .brights_as_bold = capabilities.colour_form == ColourForm::kBoldBrights,
                          .vga_rgb = capabilities.colour_form == ColourForm::kVgaRgb};
  const Brights brights = format.vga_rgb           ? Brights::kVgaRgb
                          : format.brights_as_bold ? Brights::kBold
                                                   : Brights::kPalette;
  const ConfigurationLocale locale(configuration.cp437_locale);
  std::optional<DirectColourTerminfo> direct_colour;
  if (configuration.ncurses_term != nullptr) direct_colour.emplace();

  kelvor::terminal::Renderer renderer(capabilities);
  kelvor::bench::NcursesOutput ncurses(
      configuration.ncurses_term != nullptr ? configuration.ncurses_term : configuration.term,
      format);
  kelvor::bench::Floors floors(format);
  CheckedOutput kelvor_shown("kelvor", format.cp437_bytes, brights);
  CheckedOutput ncurses_shown("ncurses", format.cp437_bytes, brights);
  CheckedOutput repaint_shown("full repaint", format.cp437_bytes, brights);

  std::printf("\n### %s: %s\n\n", configuration.name, configuration.description);
  PrintHeader();
  Bytes total;
  std::size_t frame_count = 0;
  for (std::size_t step = 0; step < session.size(); ++step) {
    Bytes bytes;
    const std::string& name = session[step].name;
    const auto& frames = session[step].frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Screen& frame = frames[i];
      // The program ends on the last frame.
      const bool end = step + 1 == session.size() && i + 1 == frames.size();
      bytes.kelvor +=
          kelvor_shown.Show(end ? renderer.Finish(frame) : renderer.Present(frame), frame, name);
      bytes.ncurses += ncurses_shown.Show(ncurses.Present(frame), frame, name);
      bytes.full_repaint +=
          repaint_shown.Show(kelvor::bench::FullRepaint(frame, format), frame, name);
      const kelvor::bench::FloorBytes floor = floors.Next(frame);
      bytes.changed_glyphs += floor.changed_glyphs;
      bytes.tight_floor += floor.tight;
    }
    // At the end ncurses gives the terminal back (endwin leaves its alternate screen).
    if (step + 1 == session.size()) bytes.ncurses += ncurses.Finish().size();
    PrintRow(name, std::to_string(frames.size()), bytes);
    total += bytes;
    frame_count += frames.size();
  }
  PrintRow("all", std::to_string(frame_count), total);
  failed = failed || kelvor_shown.failed() || ncurses_shown.failed() || repaint_shown.failed();

  std::printf("\nkelvor / ncurses %.3f (goal at most %.2f), kelvor / tight floor %.3f",
              Ratio(total.kelvor, total.ncurses), kNcursesGoal,
              Ratio(total.kelvor, total.tight_floor));
  if (configuration.tight_floor_goal) std::printf(" (goal at most %.2f)", kTightFloorGoal);
  std::printf(", kelvor / changed-glyph bytes %.3f\n", Ratio(total.kelvor, total.changed_glyphs));
  std::printf(
      "total bytes: kelvor %zu, ncurses %zu, full repaint %zu, changed glyphs %zu, tight floor "
      "%zu\n",
      total.kelvor, total.ncurses, total.full_repaint, total.changed_glyphs, total.tight_floor);
  return total;
}

void RecordGoals(const Configuration& configuration, const Bytes& total) {
  const double to_ncurses = Ratio(total.kelvor, total.ncurses);
  const double to_tight = Ratio(total.kelvor, total.tight_floor);
  std::string goal = "at most " + kelvor::bench::Fixed(kNcursesGoal, 2) + " x ncurses";
  bool met = to_ncurses <= kNcursesGoal;
  if (configuration.tight_floor_goal) {
    goal += ", " + kelvor::bench::Fixed(kTightFloorGoal, 2) + " x tight floor";
    met = met && to_tight <= kTightFloorGoal;
  }
  kelvor::bench::RecordGoal(
      std::string("session bytes, ") + configuration.name, std::to_string(total.kelvor),
      "ncurses " + std::to_string(total.ncurses) + " (" + kelvor::bench::Fixed(to_ncurses, 3) +
          " x), tight floor " + std::to_string(total.tight_floor) + " (" +
          kelvor::bench::Fixed(to_tight, 3) + " x), changed glyphs " +
          std::to_string(total.changed_glyphs) + " (" +
          kelvor::bench::Fixed(Ratio(total.kelvor, total.changed_glyphs), 3) + " x)",
      goal, met);
}

}  // namespace

int main() {
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    std::fprintf(stderr, "no C.UTF-8 locale\n");
    return 2;
  }
  bool failed = false;
  std::vector<Bytes> totals;
  totals.reserve(std::size(kConfigurations));
  for (const Configuration& configuration : kConfigurations) {
    totals.push_back(Measure(configuration, failed));
  }

  std::printf("\n| %-16s | %7s | %7s | %11s | %14s | %16s | %20s | %23s |\n", "configuration",
              "kelvor", "ncurses", "tight floor", "changed glyphs", "kelvor / ncurses",
              "kelvor / tight floor", "kelvor / changed glyphs");
  std::printf("|%s|%s:|%s:|%s:|%s:|%s:|%s:|%s:|\n", std::string(18, '-').c_str(),
              std::string(8, '-').c_str(), std::string(8, '-').c_str(),
              std::string(12, '-').c_str(), std::string(15, '-').c_str(),
              std::string(17, '-').c_str(), std::string(21, '-').c_str(),
              std::string(24, '-').c_str());
  for (std::size_t i = 0; i < kConfigurations.size(); ++i) {
    const Bytes& total = totals[i];
    std::printf("| %-16s | %7zu | %7zu | %11zu | %14zu | %16.3f | %20.3f | %23.3f |\n",
                kConfigurations[i].name, total.kelvor, total.ncurses, total.tight_floor,
                total.changed_glyphs, Ratio(total.kelvor, total.ncurses),
                Ratio(total.kelvor, total.tight_floor), Ratio(total.kelvor, total.changed_glyphs));
    RecordGoals(kConfigurations[i], total);
  }
  return failed ? 1 : 0;
}
