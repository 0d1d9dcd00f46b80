#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/terminal_settings.h"

// Asking a terminal which glyph bytes it takes, as BBS software does: a character of two
// UTF-8 bytes is written at the start of a row, then the cursor position is asked for (DSR 6).
// A UTF-8 terminal shows one glyph and puts its cursor in column 2; one that takes a byte per
// glyph (code page 437) shows two and answers column 3.
namespace kelvor::terminal {

// The question: the probe character at the row's start and the position request.
std::string_view CharsetQuestion();

// The answer, "ESC [ row ; column R", taken out of what the terminal sent: the column it
// gives, or nullopt when bytes holds no complete answer yet. The bytes around the answer stay
// in bytes (keys typed meanwhile).
std::optional<int> TakeCursorColumnAnswer(std::string& bytes);

// The character set a column answer says: kUtf8 or kCp437; nullopt for a column that says
// neither.
std::optional<Charset> CharsetOfColumn(int column);

}  // namespace kelvor::terminal
