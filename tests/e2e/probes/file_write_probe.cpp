// Writes SMITH.APP in the directory it is given, over and over, through the program's output
// channels: for kills at random moments in the write. After the first write is in place it
// says so with one byte on the standard output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "devices/output_files.h"
#include "e2e/probes/file_write_text.h"

int main(int argc, char** argv) {
  if (argc != 3 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: file_write_probe DIRECTORY WRITES (0: without end)\n");
    return 2;
  }
  const long writes = std::strtol(argv[2], nullptr, 10);
  kelvor::devices::OutputFiles files;
  for (long write = 1; writes == 0 || write <= writes; ++write) {
    bool failed = files.Open(1, "SMITH.APP").has_value();
    for (const std::string& line : kelvor::probes::WrittenLines(write)) {
      failed = failed || files.Write(1, line, true).has_value();
    }
    if (failed || files.Close(1)) {
      std::fprintf(stderr, "file_write_probe: write %ld failed\n", write);
      return 1;
    }
    if (write == 1 && ::write(STDOUT_FILENO, "w", 1) != 1) return 1;
  }
  return 0;
}
