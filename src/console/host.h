#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace kelvor::console {

// What the console needs of the machine it runs on: the terminal host in the program, a
// scripted host in the tests. Only a host touches a file descriptor.
// How a key wait ended.
enum class KeyWait {
  kKeyMayBeWaiting,  // a key came, or may have: the keyboard is polled again
  kIdle,             // no key came for the idle limit
  kSessionOver,      // the session's time ran out, keys or not
};

// The bounds of a key wait; without them it waits as long as it takes.
struct KeyWaitBounds {
  // No byte came in for this long.
  std::optional<std::chrono::milliseconds> idle_limit;
  // The session's own end, however busy its keyboard.
  std::optional<std::chrono::steady_clock::time_point> session_end;
};

class Host {
 public:
  virtual ~Host() = default;

  // The next key string waiting, or "" at once when none is. May return keys::kCtrlBreak.
  virtual std::string NextKey() = 0;
  // Shows the screen, then blocks until a key may be waiting, or until a bound ends the wait:
  // the idle limit has passed since the last key came in (kIdle), or the session's end has
  // come (kSessionOver). Ends the program (throws ProgramEnd) on hangup, end of input or a
  // terminating signal.
  virtual KeyWait WaitForKey(const screen::Screen& screen, const KeyWaitBounds& bounds) = 0;
  // Shows the screen as it is now.
  virtual void Present(const screen::Screen& screen) = 0;
  // Shows the screen, then sounds the bell: character 7 on the standard output.
  virtual void Beep(const screen::Screen& screen) = 0;
  // Whether the standard output is the terminal the screen is shown on.
  virtual bool StandardOutputIsScreen() const = 0;
  // Writes bytes to a redirected standard output.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  // Whether the keys come from a keyboard (the standard input is the terminal).
  virtual bool StandardInputIsKeyboard() const = 0;
  // The short pause before the last key prompt, so keys already on their way are caught by
  // the discard that follows.
  virtual void PauseBriefly() = 0;
  // Empties the keyboard buffer: every key typed so far is gone.
  virtual void DiscardTypedKeys() = 0;
};

}  // namespace kelvor::console
