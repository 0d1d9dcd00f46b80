/* What systemd does for a socket unit with NoDelay=yes: TCP_NODELAY on the connection, here
   on the standard input (the connection, as systemd-socket-activate --inetd hands it over),
   then the command runs on it. systemd-socket-activate, which the tests run in systemd's
   place, has no such option. Usage: kelvor_no_delay_exec COMMAND [ARGUMENT...] */
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const int on = 1;
  if (argc < 2) {
    fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  if (setsockopt(STDIN_FILENO, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
    perror("kelvor_no_delay_exec: TCP_NODELAY on the connection");
    return 1;
  }
  execv(argv[1], argv + 1);
  perror(argv[1]);
  return 127;
}
