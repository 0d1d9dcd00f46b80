#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvor::console {

// How long a lone ESC (or an unfinished sequence) waits for the rest before it counts
// as complete.
inline constexpr int kEscapeTimeoutMilliseconds = 150;

enum class InputEncoding { Utf8, Cp437 };

struct KeyDecoderOptions {
  // The terminal's erase character (termios VERASE): that byte is Backspace, the other of
  // DEL / BS is Ctrl-Backspace.
  unsigned char erase = 0x7F;
  InputEncoding encoding = InputEncoding::Utf8;
  // Extra sequences from the running terminal's terminfo entry, each with its PC key
  // string; an empty key string means "a key the poll drops".
  std::vector<std::pair<std::string, std::string>> terminal_keys;
};

// Turns the bytes a terminal sends into PC key strings. A pure function of the bytes
// and of when the caller says time ran out: no clock, no file descriptor.
class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options = {});

  // Appends bytes read from the terminal.
  void Feed(std::string_view bytes);
  // The next complete key string, or "" when none is complete. Dropped keys never appear.
  std::string Next();
  // Bytes are held that may be the start of a longer sequence; the caller waits up to
  // kEscapeTimeoutMilliseconds for more, then calls TimedOut.
  bool Waiting() const;
  // No more bytes came in time: what is held is taken as complete (a lone ESC is Esc).
  void TimedOut();

 private:
  struct Impl;
  KeyDecoderOptions options_;
  std::string pending_;
  std::deque<std::string> ready_;
  bool timed_out_ = false;
};

}  // namespace kelvor::console
