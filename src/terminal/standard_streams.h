#pragma once

namespace kelvor::terminal {

// Which of the standard descriptors 0, 1 and 2 the program was started without.
struct StandardStreams {
  bool input_closed = false;
  bool output_closed = false;
  bool error_closed = false;
};

// Opens /dev/null on each of 0, 1 and 2 that is closed, so that no descriptor the program
// opens later (the terminal, a pipe, a file) takes its number and is read or written as a
// standard stream. Call first, before anything opens a descriptor.
StandardStreams OpenStandardStreams();

}  // namespace kelvor::terminal
