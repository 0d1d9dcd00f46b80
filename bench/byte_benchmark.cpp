// Bytes on the wire for a fixed session: our renderer against ncurses, a plain full repaint
// and a lower bound, step by step.
//
// The session runs in-process; every screen the program presents (one per key) goes through
// each output in turn. Each output is also fed to an emulated terminal and checked against
// the frame, so no output is counted that would not show the screen.

#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "full_repaint.h"
#include "lower_bound.h"
#include "ncurses_output.h"
#include "session_script.h"
#include "support/shown_screen_diff.h"
#include "support/vterm_screen.h"
#include "terminal/renderer.h"

namespace {

using kelvor::bench::PresentedStep;
using kelvor::console::Screen;
using kelvor::console::TerminalCapabilities;

// What the program's host finds in terminfo for xterm-256color.
constexpr TerminalCapabilities kXterm = {.colours = 256,
                                         .back_colour_erase = true,
                                         .cp437_glyphs = false,
                                         .linux_console_cursor = false,
                                         .erase_characters = true};

struct Bytes {
  std::size_t kelvor = 0, ncurses = 0, full_repaint = 0, lower_bound = 0;
  Bytes& operator+=(const Bytes& more) {
    kelvor += more.kelvor;
    ncurses += more.ncurses;
    full_repaint += more.full_repaint;
    lower_bound += more.lower_bound;
    return *this;
  }
};

// An output's bytes shown on an emulated terminal, checked against every frame.
class CheckedOutput {
 public:
  explicit CheckedOutput(std::string name)
      : name_(std::move(name)), shown_(kelvor::console::kRows, kelvor::console::kColumns) {}

  std::size_t Show(const std::string& bytes, const Screen& frame, const std::string& step) {
    shown_.Feed(bytes);
    const std::string difference =
        kelvor::test_support::ShownScreenDiff(shown_, frame, kelvor::console::kRows);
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
  kelvor::test_support::VtermScreen shown_;
  bool failed_ = false;
};

// Our renderer's bytes for each step; the last frame is the end, as the program ends on it.
std::vector<std::size_t> RendererBytes(const std::vector<PresentedStep>& session,
                                       TerminalCapabilities capabilities, bool& failed) {
  kelvor::console::Renderer renderer(capabilities);
  CheckedOutput shown("kelvor");
  std::vector<std::size_t> bytes;
  for (std::size_t step = 0; step < session.size(); ++step) {
    std::size_t sum = 0;
    const auto& frames = session[step].frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const bool end = step + 1 == session.size() && i + 1 == frames.size();
      sum += shown.Show(end ? renderer.Finish(frames[i]) : renderer.Present(frames[i]), frames[i],
                        session[step].name);
    }
    bytes.push_back(sum);
  }
  failed = failed || shown.failed();
  return bytes;
}

std::size_t Sum(const std::vector<std::size_t>& values) {
  std::size_t sum = 0;
  for (std::size_t value : values) sum += value;
  return sum;
}

void PrintRow(const std::string& step, const std::string& frames, const Bytes& bytes) {
  std::printf("| %-26s | %6s | %7zu | %7zu | %12zu | %11zu |\n", step.c_str(), frames.c_str(),
              bytes.kelvor, bytes.ncurses, bytes.full_repaint, bytes.lower_bound);
}

double Ratio(std::size_t a, std::size_t b) {
  return static_cast<double>(a) / static_cast<double>(b);
}

}  // namespace

int main() {
  // ncurses writes wide characters as UTF-8 only in a UTF-8 locale.
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    std::fprintf(stderr, "no C.UTF-8 locale\n");
    return 2;
  }
  const std::vector<PresentedStep> session = kelvor::bench::PresentSession();
  bool failed = false;
  const std::vector<std::size_t> kelvor = RendererBytes(session, kXterm, failed);

  kelvor::bench::NcursesOutput ncurses;
  CheckedOutput ncurses_shown("ncurses"), repaint_shown("full repaint");
  std::printf("| %-26s | %6s | %7s | %7s | %12s | %11s |\n", "step", "frames", "kelvor", "ncurses",
              "full repaint", "lower bound");
  std::printf("|%s|%s:|%s:|%s:|%s:|%s:|\n", std::string(28, '-').c_str(),
              std::string(7, '-').c_str(), std::string(8, '-').c_str(), std::string(8, '-').c_str(),
              std::string(13, '-').c_str(), std::string(12, '-').c_str());
  Bytes total;
  std::size_t frame_count = 0;
  std::optional<Screen> previous;
  for (std::size_t step = 0; step < session.size(); ++step) {
    Bytes bytes;
    bytes.kelvor = kelvor[step];
    const std::string& name = session[step].name;
    for (const Screen& frame : session[step].frames) {
      bytes.ncurses += ncurses_shown.Show(ncurses.Present(frame), frame, name);
      bytes.full_repaint += repaint_shown.Show(kelvor::bench::FullRepaint(frame), frame, name);
      bytes.lower_bound += previous ? kelvor::bench::LowerBoundBytes(*previous, frame)
                                    : kelvor::bench::LowerBoundBytes(frame);
      previous = frame;
    }
    // At the end ncurses gives the terminal back (endwin leaves its alternate screen).
    if (step + 1 == session.size()) bytes.ncurses += ncurses.Finish().size();
    PrintRow(name, std::to_string(session[step].frames.size()), bytes);
    total += bytes;
    frame_count += session[step].frames.size();
  }
  PrintRow("all", std::to_string(frame_count), total);
  failed = failed || ncurses_shown.failed() || repaint_shown.failed();

  // The same renderer where terminfo lacks ech (the Linux console).
  TerminalCapabilities without_erase = kXterm;
  without_erase.erase_characters = false;
  const std::size_t kelvor_without_erase = Sum(RendererBytes(session, without_erase, failed));

  std::printf(
      "\nkelvor / ncurses %.3f (goal at most 0.9), kelvor / lower bound %.3f (goal at "
      "most 1.25)\n",
      Ratio(total.kelvor, total.ncurses), Ratio(total.kelvor, total.lower_bound));
  std::printf("kelvor without ech: %zu bytes (%.3f, %.3f)\n", kelvor_without_erase,
              Ratio(kelvor_without_erase, total.ncurses),
              Ratio(kelvor_without_erase, total.lower_bound));
  std::printf("total bytes: kelvor %zu, ncurses %zu, full repaint %zu, lower bound %zu\n",
              total.kelvor, total.ncurses, total.full_repaint, total.lower_bound);
  return failed ? 1 : 0;
}
