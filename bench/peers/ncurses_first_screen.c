/* An ncurses program that paints the program's main screen, cell by cell, and waits for a
   key: what the program's start-up is measured against. Colour pairs are made as the cells
   need them. */
/* NOLINTNEXTLINE(bugprone-reserved-identifier): the feature macro ncurses's wide calls need. */
#define _XOPEN_SOURCE_EXTENDED 1
#include <locale.h>
#include <wchar.h>

#include <ncursesw/curses.h>

#include "first_screen.h"

int main(void) {
  static short pair_of[16][8];
  short next_pair = 1;
  int row;
  int column;
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  for (row = 0; row < FIRST_SCREEN_ROWS; ++row) {
    for (column = 0; column < FIRST_SCREEN_COLUMNS; ++column) {
      const struct first_screen_cell* cell = &first_screen_cells[row][column];
      wchar_t glyph[2];
      cchar_t wide;
      if (pair_of[cell->foreground][cell->background] == 0) {
        init_pair(next_pair, cell->foreground, cell->background);
        pair_of[cell->foreground][cell->background] = next_pair++;
      }
      glyph[0] = (wchar_t)cell->glyph;
      glyph[1] = L'\0';
      setcchar(&wide, glyph, cell->blink ? A_BLINK : A_NORMAL,
               pair_of[cell->foreground][cell->background], NULL);
      /* The bottom right cell is stored although the cursor cannot move on past it. */
      mvadd_wch(row, column, &wide);
    }
  }
  if (first_screen_cursor_visible) {
    move(first_screen_cursor_row - 1, first_screen_cursor_column - 1);
    curs_set(1);
  } else {
    leaveok(stdscr, TRUE);
    curs_set(0);
  }
  refresh();
  getch();
  endwin();
  return 0;
}
