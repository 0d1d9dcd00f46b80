#include "support/screen_text.h"

#include <fstream>
#include <map>
#include <sstream>

#include "screen/cp437.h"

namespace kelvor::test_support {

std::string TextAt(const screen::Screen& screen, int row, int first_column, int count) {
  std::string out;
  for (int column = first_column; column < first_column + count && column <= 80; ++column) {
    screen::cp437::AppendUtf8(out, screen::cp437::ToUnicode(screen.At(row, column).glyph));
  }
  return out;
}

std::string ColourAt(const screen::Screen& screen, int row, int column) {
  const screen::Attribute a = screen.At(row, column).attribute;
  return std::string(screen::BlinksIn(a) ? "*" : "") + std::to_string(screen::ForegroundOf(a)) +
         "/" + std::to_string(screen::BackgroundOf(a));
}

bool AllColoured(const screen::Screen& screen, int row, int first_column, int count,
                 const std::string& colour) {
  for (int column = first_column; column < first_column + count; ++column) {
    if (ColourAt(screen, row, column) != colour) return false;
  }
  return true;
}

std::string ScreenFixture(const screen::Screen& screen) {
  std::ostringstream text;
  std::map<std::string, char> letters;
  std::string legend_order;
  std::ostringstream colours;
  for (int row = 1; row <= screen::kRows; ++row) {
    text << (row < 10 ? "0" : "") << row << "|" << TextAt(screen, row) << "|\n";
    colours << (row < 10 ? "0" : "") << row << "|";
    for (int column = 1; column <= screen::kColumns; ++column) {
      const std::string colour = ColourAt(screen, row, column);
      auto [it, inserted] = letters.try_emplace(colour, static_cast<char>('a' + letters.size()));
      if (inserted) legend_order += colour + "=" + it->second + " ";
      colours << it->second;
    }
    colours << "|\n";
  }
  return text.str() + "colours: " + legend_order + "\n" + colours.str();
}

std::string ScreenDifference(const screen::Screen& expected, const screen::Screen& actual) {
  std::ostringstream out;
  int shown = 0;
  for (int row = 1; row <= screen::kRows && shown < 3; ++row) {
    int first = 0;
    for (int column = 1; column <= screen::kColumns && first == 0; ++column) {
      if (expected.At(row, column) != actual.At(row, column)) first = column;
    }
    if (first == 0) continue;
    ++shown;
    out << "row " << row << " from column " << first << ":\n  expected |" << TextAt(expected, row)
        << "| " << ColourAt(expected, row, first) << "\n  actual   |" << TextAt(actual, row) << "| "
        << ColourAt(actual, row, first) << "\n";
  }
  return out.str();
}

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KELVOR_FIXTURES_DIR) + "/" + name, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string WriteActualFixture(const std::string& name, const screen::Screen& screen) {
  std::string path = name + ".actual";
  std::ofstream(path, std::ios::binary) << ScreenFixture(screen);
  return path;
}

}  // namespace kelvor::test_support
