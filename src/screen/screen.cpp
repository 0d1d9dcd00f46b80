#include "screen/screen.h"

namespace kelvor::screen {

Screen::Screen() = default;

void Screen::Clear() {
  const Cell blank{' ', CurrentAttribute()};
  for (int row = 1; row <= kTextWindowRows; ++row) {
    for (auto& cell : cells_[row - 1]) cell = blank;
  }
  if (function_key_line_) {
    DrawFunctionKeyLine();
  } else {
    BlankBottomRow();
  }
  MoveTo(1, 1);
}

void Screen::MoveTo(int row, int column) {
  row_ = row;
  column_ = column;
  past_end_ = false;
}

void Screen::Write(std::string_view text, bool line_end) {
  const int columns_left = kColumns + 1 - column_;
  const bool fits = static_cast<int>(text.size()) <= columns_left;
  if (!text.empty() && !fits && column_ != 1) LineEnd();
  WriteRaw(text);
  if (line_end) LineEnd();
}

void Screen::WriteRaw(std::string_view text) {
  for (char c : text) Put(static_cast<unsigned char>(c));
}

void Screen::Put(unsigned char glyph) {
  if (past_end_) LineEnd();
  cells_[row_ - 1][column_ - 1] = Cell{glyph, CurrentAttribute()};
  Advance();
}

void Screen::Advance() {
  if (column_ == kColumns) {
    past_end_ = true;
  } else {
    ++column_;
  }
}

void Screen::LineEnd() {
  past_end_ = false;
  column_ = 1;
  NextRow();
}

void Screen::NextRow() {
  if (row_ >= kTextWindowRows) {
    ScrollTextWindow();
    row_ = kTextWindowRows;
  } else {
    ++row_;
  }
}

void Screen::ScrollTextWindow() {
  for (int row = 1; row < kTextWindowRows; ++row) cells_[row - 1] = cells_[row];
  for (auto& cell : cells_[kTextWindowRows - 1]) cell = Cell{' ', CurrentAttribute()};
}

void Screen::BlankBottomRow() {
  for (auto& cell : cells_[kRows - 1]) cell = Cell{' ', CurrentAttribute()};
}

void Screen::DrawFunctionKeyLine() {
  BlankBottomRow();
  for (int label = 1; label <= 10; ++label) {
    const std::string digits = std::to_string(label);
    int column = 1 + (label - 1) * 8;
    for (char c : digits) cells_[kRows - 1][column++ - 1].glyph = static_cast<unsigned char>(c);
  }
}

void Screen::Teletype(unsigned char byte) {
  switch (byte) {
    case '\r':
      column_ = 1;
      past_end_ = false;
      return;
    case '\n':
      past_end_ = false;
      NextRow();
      return;
    case '\a':
      return;  // the host sounds it
    default:
      break;
  }
  if (past_end_) LineEnd();
  cells_[row_ - 1][column_ - 1].glyph = byte;
  Advance();
}

std::string FormatNumber(std::int32_t value) {
  const std::int64_t wide = value;
  std::string out = wide < 0 ? "-" : " ";
  out += std::to_string(wide < 0 ? -wide : wide);
  out += ' ';
  return out;
}

}  // namespace kelvor::screen
