#include "lower_bound.h"

#include <string>

#include "screen/cp437.h"

namespace kelvor::bench {
namespace {

bool IsBlank(const console::Cell& cell) {
  return cell.glyph == ' ' || cell.glyph == 0;
}

std::size_t GlyphBytes(const console::Cell& cell) {
  std::string utf8;
  cp437::AppendUtf8(utf8, cp437::ToUnicode(cell.glyph));
  return utf8.size();
}

template <typename Changed>
std::size_t Count(const console::Screen& after, Changed changed) {
  std::size_t bytes = 0;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& cell = after.At(row, column);
      if (!IsBlank(cell) && changed(row, column)) bytes += GlyphBytes(cell);
    }
  }
  return bytes;
}

}  // namespace

std::size_t LowerBoundBytes(const console::Screen& before, const console::Screen& after) {
  return Count(after, [&](int row, int column) {
    return !(before.At(row, column) == after.At(row, column));
  });
}

std::size_t LowerBoundBytes(const console::Screen& first) {
  return Count(first, [](int, int) { return true; });
}

}  // namespace kelvor::bench
