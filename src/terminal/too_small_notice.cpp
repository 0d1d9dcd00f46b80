#include "terminal/too_small_notice.h"

#include <algorithm>
#include <string_view>

namespace kelvor::terminal {
namespace {

// The paragraph's words in lines of at most `width` characters, joined by CR LF.
std::string Wrapped(std::string_view paragraph, std::size_t width) {
  std::string out;
  std::size_t line = 0;  // characters on the line so far
  while (!paragraph.empty()) {
    const std::size_t end = std::min(paragraph.find(' '), paragraph.size());
    std::string_view word = paragraph.substr(0, end);
    paragraph.remove_prefix(std::min(end + 1, paragraph.size()));
    while (!word.empty()) {
      if (line > 0 && line + 1 + word.size() <= width) {
        out += ' ';
        ++line;
      } else if (line > 0) {
        out += "\r\n";
        line = 0;
      }
      const std::string_view piece = word.substr(0, width);
      out += piece;
      line += piece.size();
      word.remove_prefix(piece.size());
    }
  }
  return out;
}

}  // namespace

std::string TooSmallNotice(int rows, int columns) {
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  return Wrapped("The window is too small: KELVOR needs 80 columns and 24 rows.", width) + "\r\n" +
         Wrapped("This one has " + std::to_string(columns) + " columns and " +
                     std::to_string(rows) + " rows. Ctrl-C quits.",
                 width);
}

}  // namespace kelvor::terminal
