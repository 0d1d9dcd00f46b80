#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "screen/screen.h"

namespace kelvor::bench {

// How glyphs and colours travel to a terminal, as far as the floors need to know.
struct WireFormat {
  bool cp437_bytes = false;      // one byte a glyph (a code page 437 locale), else UTF-8
  bool brights_as_bold = false;  // 8 colours: a bright foreground is bold with SGR 30-37
  bool vga_rgb = false;          // every colour as the PC's own in 24-bit SGR (38;2, 48;2)
};

struct FloorBytes {
  std::size_t changed_glyphs = 0;
  std::size_t tight = 0;
};

// Two floors for the bytes that bring a terminal from one frame to the next.
//
// - The changed-glyph bytes: the bytes of the glyphs of the cells that changed (glyph or
//   colours) and are not blank. Moves, colours and blanks count nothing. No output that
//   draws every such glyph goes below it, but one that sends a run of a glyph as a repeat
//   can, and so can one in a one-byte code page against the UTF-8 count; so it is no bound,
//   only the glyphs' share.
// - The tight floor, for an output that sends every changed glyph itself: the changed-glyph
//   bytes, plus one byte for each run of changed blanks (a space or an erase; a run is the
//   blanks of one background and blink side by side, the unchanged ones among them included,
//   as one erase may cover them), plus one byte for each further row with changes (a row is
//   reached by at least one byte, unless a glyph written in column 80 wraps to it), plus at
//   each switch of colours in reading order the shortest SGR that makes it (only the
//   background and blink count for a blank). The first frame starts from a terminal erased
//   in whichever background gives the lowest floor, the erase itself free.
//
// Cells are compared as they look: a blank by its background and blink alone.
class Floors {
 public:
  explicit Floors(WireFormat format) : format_(format) {}

  // The floors for the next frame of the session.
  FloorBytes Next(const screen::Screen& frame);

 private:
  // The terminal's rendition, colours in its numbering; -1 for a colour left at the
  // terminal's default.
  struct Pen {
    int foreground = -1;
    bool bold = false;
    int background = -1;
    bool blink = false;
  };
  using Cells = std::array<std::array<screen::Cell, screen::kColumns>, screen::kRows>;
  struct FrameFloor {
    FloorBytes bytes;
    std::optional<Pen> pen;
  };

  FrameFloor Measure(const screen::Screen& frame, const Cells& shown, std::optional<Pen> pen) const;

  WireFormat format_;
  std::optional<Cells> shown_;
  std::optional<Pen> pen_;
};

}  // namespace kelvor::bench
