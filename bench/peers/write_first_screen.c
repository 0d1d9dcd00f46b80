/* A C program that writes the bytes the program writes for its main screen, and waits for a
   key: the least a program can do to show that screen. The terminal's output processing is
   turned off, as the program's raw mode does, so the line feeds in the bytes move straight
   down. */
#include <termios.h>
#include <unistd.h>

#include "first_screen.h"

int main(void) {
  struct termios saved;
  struct termios raw;
  unsigned long written = 0;
  char key;
  if (tcgetattr(STDOUT_FILENO, &saved) != 0) return 1;
  raw = saved;
  raw.c_oflag &= ~(tcflag_t)OPOST;
  raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
  if (tcsetattr(STDOUT_FILENO, TCSANOW, &raw) != 0) return 1;
  while (written < first_screen_byte_count) {
    const ssize_t count =
        write(STDOUT_FILENO, first_screen_bytes + written, first_screen_byte_count - written);
    if (count <= 0) return 1;
    written += (unsigned long)count;
  }
  if (read(STDIN_FILENO, &key, 1) < 0) return 1;
  tcsetattr(STDOUT_FILENO, TCSANOW, &saved);
  return 0;
}
