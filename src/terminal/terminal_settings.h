#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace kelvor::terminal {

// Which glyph bytes the terminal takes.
enum class Charset {
  kFromLocale,  // code page 437 where the locale's code set is IBM437, UTF-8 otherwise
  kDetect,      // asked of the terminal at start (CharsetProbe), UTF-8 when it does not answer
  kUtf8,
  kCp437,
};

// How the host takes the terminal it is given.
struct TerminalSettings {
  // The program's name as it was called, first on the host's own lines on the standard error.
  std::string program = "kelvor";
  Charset charset = Charset::kFromLocale;
  // The terminal is a caller's, who chose TERM: an entry that is missing or cannot place the
  // cursor gets the built-in ANSI capabilities (what every BBS terminal speaks) instead of a
  // refusal.
  bool ansi_fallback = false;
  // A terminal that takes none of the screen's bytes for this long counts as gone, as after
  // a hangup (a caller's frozen link); without it the screen waits for the terminal.
  std::optional<std::chrono::milliseconds> stall_limit = std::nullopt;
  // The session's end: a write waits no longer than kLastWriteGrace past it, so that a
  // terminal that takes bytes a trickle at a time cannot hold the session beyond it.
  std::optional<std::chrono::steady_clock::time_point> session_end = std::nullopt;
  // The terminal's own palette even where it declares 24-bit colour (which gets the PC's
  // exact colours otherwise).
  bool keep_palette = false;
  // How long the charset question waits for its answer.
  std::chrono::milliseconds charset_answer_limit{1500};
  // The end waits until the terminal has shown the last screen (caught_up.h), bounded: for a
  // caller behind a server, which may close the connection as soon as the program has ended.
  bool confirm_end = false;
  // What a BBS hands its door: TERM is the BBS's own, not the caller's (the built-in ANSI
  // capabilities and keys, whatever it names); the window's size is the caller's at the
  // start and no resize is passed on (it is read once); typed bytes come as the caller's
  // terminal sends them, in a character set nobody says (UTF-8 where well-formed, code page
  // 437 else, whatever the glyphs); and every LF is turned into CR LF (the cursor goes down by
  // CUD alone).
  bool bbs_door = false;
};

}  // namespace kelvor::terminal
