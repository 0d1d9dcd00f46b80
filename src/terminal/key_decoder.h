#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvor::terminal {

// How long a lone ESC (or an unfinished sequence) waits for the rest before it counts
// as complete.
inline constexpr int kEscapeTimeoutMilliseconds = 150;

enum class InputEncoding {
  kUtf8,
  kCp437,
  // Bytes that do not say their character set (a BBS passes its caller's on as they come):
  // a well-formed UTF-8 character is that character, any other byte a code page 437 one.
  kUtf8OrCp437,
};

struct KeyDecoderOptions {
  // The terminal's erase character (termios VERASE): that byte is Backspace, the other of
  // DEL / BS is Ctrl-Backspace.
  unsigned char erase = 0x7F;
  InputEncoding encoding = InputEncoding::kUtf8;
  // Extra sequences from the running terminal's terminfo entry, each with its PC key
  // string; an empty key string means "a key the poll drops".
  std::vector<std::pair<std::string, std::string>> terminal_keys;
};

// Turns the bytes a terminal sends into PC key strings. A pure function of the bytes
// and of when the caller says time ran out: no clock, no file descriptor.
class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options = {});

  // Appends bytes read from the terminal. They are decoded as keys are asked for (Next): what
  // is held is the bytes, never a string per key, however much a caller sends at once.
  void Feed(std::string_view bytes);
  // The next complete key string, or "" when none is complete. Dropped keys never appear.
  std::string Next();
  // After Next gave "": bytes are held that may be the start of a longer sequence; the caller
  // waits up to kEscapeTimeoutMilliseconds for more, then calls TimedOut.
  bool Waiting() const;
  // No more bytes came in time: what is held is taken as complete (a lone ESC is Esc).
  void TimedOut();
  // How typed characters are read from now on.
  void SetEncoding(InputEncoding encoding) { encoding_ = encoding; }

 private:
  // Turns the held bytes into keys as far as they are complete, or only until one key is
  // ready (one_key); with at_timeout, whatever is held counts as complete.
  void Decode(bool at_timeout, bool one_key);

  unsigned char erase_;
  InputEncoding encoding_;
  // The terminal's own key strings (two bytes or more) and the key strings they give.
  std::map<std::string, std::string, std::less<>> terminal_keys_;
  // Bytes not yet decoded, from pending_[decoded_]: what was fed and not yet asked for, then
  // one unfinished key (an ESC, a sequence or a UTF-8 character, bounded).
  std::string pending_;
  std::size_t decoded_ = 0;
  std::deque<std::string> ready_;
  // The rest of an over-long sequence is being skipped, up to its final byte.
  bool discarding_ = false;
};

}  // namespace kelvor::terminal
