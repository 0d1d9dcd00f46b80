#include "support/shown_screen_diff.h"

#include <algorithm>
#include <vector>

#include "screen/cp437.h"

namespace kelvor::test_support {
namespace {

constexpr int kRunsListed = 6;

std::string ModelText(const screen::Cell& cell) {
  const char32_t code_point = screen::cp437::ToUnicode(cell.glyph);
  std::string text;
  screen::cp437::AppendUtf8(text, code_point == 0 ? U' ' : code_point);
  return text;
}

std::string AttributeText(screen::Attribute a) {
  return std::string(screen::BlinksIn(a) ? "*" : "") + std::to_string(screen::ForegroundOf(a)) +
         "/" + std::to_string(screen::BackgroundOf(a));
}

// The shown colours in the PC's numbers, or the terminal's own when they are not PC colours.
std::string ShownColourText(const VtermScreen& shown, int row, int column, Brights brights) {
  if (const auto a = shown.AttributeAt(row, column, brights)) return AttributeText(*a);
  const TerminalCell cell = shown.CellAt(row, column);
  auto index = [](int i) { return i < 0 ? std::string("default") : std::to_string(i); };
  return "terminal " + index(cell.foreground) + "/" + index(cell.background) +
         (cell.bold ? " bold" : "") + (cell.blink ? " blink" : "");
}

struct CellView {
  std::string expected_text, shown_text, expected_colour, shown_colour;
  bool Agrees() const { return expected_text == shown_text && expected_colour == shown_colour; }
};

// Each cell's colour along the run, repeats counted: "11/0 1/7 x18 11/0".
std::string ColoursOf(const std::vector<CellView>& run, std::string CellView::*colour) {
  std::string out;
  for (std::size_t i = 0; i < run.size();) {
    std::size_t same = 1;
    while (i + same < run.size() && run[i + same].*colour == run[i].*colour) ++same;
    out += (out.empty() ? "" : " ") + run[i].*colour;
    if (same > 1) out += " x" + std::to_string(same);
    i += same;
  }
  return out;
}

std::string DescribeRun(int row, int first, const std::vector<CellView>& run) {
  std::string expected, shown;
  for (const CellView& c : run) {
    expected += c.expected_text;
    shown += c.shown_text;
  }
  const int last = first + static_cast<int>(run.size()) - 1;
  return "  row " + std::to_string(row) + ", column" +
         (last == first ? " " + std::to_string(first)
                        : "s " + std::to_string(first) + "-" + std::to_string(last)) +
         "\n    expected \"" + expected + "\" in " + ColoursOf(run, &CellView::expected_colour) +
         "\n    shown    \"" + shown + "\" in " + ColoursOf(run, &CellView::shown_colour) + "\n";
}

// The cell as the model has it and as the terminal shows it.
CellView ViewOf(const VtermScreen& shown, const screen::Cell& cell, int row, int column,
                Brights brights) {
  CellView view{ModelText(cell), shown.TextAt(row, column), AttributeText(cell.attribute),
                ShownColourText(shown, row, column, brights)};
  // A blank's foreground cannot be seen.
  if (view.expected_text == " " && view.shown_text == " " &&
      shown.ShowsBlankIn(row, column, cell.attribute)) {
    view.shown_colour = view.expected_colour;
  }
  return view;
}

}  // namespace

std::string ShownScreenDiff(const VtermScreen& shown, const screen::Screen& model, int rows,
                            Brights brights) {
  const int last_row = std::min({rows, screen::kRows, shown.rows()});
  const int last_column = std::min(screen::kColumns, shown.columns());
  std::string listed;
  int runs = 0;
  int cells = 0;
  for (int row = 1; row <= last_row; ++row) {
    std::vector<CellView> run;
    int run_start = 0;
    for (int column = 1; column <= last_column + 1; ++column) {
      const CellView view = column <= last_column
                                ? ViewOf(shown, model.At(row, column), row, column, brights)
                                : CellView{};
      if (column <= last_column && !view.Agrees()) {
        if (run.empty()) run_start = column;
        run.push_back(view);
        ++cells;
        continue;
      }
      if (run.empty()) continue;
      if (runs++ < kRunsListed) listed += DescribeRun(row, run_start, run);
      run.clear();
    }
  }
  if (runs == 0) return {};
  std::string out = std::to_string(cells) + " cell(s) differ in " + std::to_string(runs) +
                    " run(s) (colours foreground/background, * blinking):\n" + listed;
  if (runs > kRunsListed) out += "  ... and " + std::to_string(runs - kRunsListed) + " more\n";
  return out;
}

std::string ShownText(const VtermScreen& shown) {
  std::string out;
  for (int row = 1; row <= shown.rows(); ++row) {
    for (int column = 1; column <= shown.columns(); ++column) out += shown.TextAt(row, column);
    out += "\n";
  }
  return out;
}

}  // namespace kelvor::test_support
