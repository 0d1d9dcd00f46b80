#include "support/vterm_screen.h"

#include <vterm.h>

#include <algorithm>

#include "screen/cp437.h"
#include "terminal/colour_form.h"

namespace kelvor::test_support {
namespace {

// The table of handlers for what the screen does not know: VTermParserCallbacks up to
// libvterm 0.1, VTermStateFallbacks from 0.2 on; both have the csi entry used here.
template <typename Setter>
struct FallbacksTakenBy;
template <typename Fallbacks>
struct FallbacksTakenBy<void (*)(VTermScreen*, const Fallbacks*, void*)> {
  using Type = Fallbacks;
};
using UnrecognisedFallbacks =
    FallbacksTakenBy<decltype(&vterm_screen_set_unrecognised_fallbacks)>::Type;

}  // namespace

struct VtermScreen::Emulator {
  VTerm* vterm = nullptr;
  VTermScreen* screen = nullptr;
  VTermScreenCallbacks callbacks{};
  bool cursor_visible = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  int scrolled_rows = 0;
  int bells = 0;

  static Emulator& Of(void* user) { return *static_cast<Emulator*>(user); }

  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) Of(user).cursor_visible = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) Of(user).cursor_shape = value->number;
    return 1;
  }
  static int OnBell(void* user) {
    ++Of(user).bells;
    return 1;
  }
  static int OnScrollOff(int, const VTermScreenCell*, void* user) {
    ++Of(user).scrolled_rows;
    return 1;
  }
  bool console_shape_hides_cursor = false;
  UnrecognisedFallbacks fallbacks{};
  static int OnUnknownCsi(const char* leader, const long[], int, const char*, char command,
                          void* user) {
    Emulator& e = Of(user);
    const bool console_shape =
        leader != nullptr && std::string_view(leader) == "?" && command == 'c';
    if (console_shape && e.console_shape_hides_cursor) e.cursor_visible = false;
    return 1;
  }
  std::function<void(std::string_view)> answers;

  // Replies the terminal sends back (the cursor position, device attributes and the like).
  static void OnOutput(const char* bytes, size_t size, void* user) {
    if (Of(user).answers) Of(user).answers(std::string_view(bytes, size));
  }
};

VtermScreen::VtermScreen(int rows, int columns) : emulator_(std::make_unique<Emulator>()) {
  Emulator& e = *emulator_;
  e.vterm = vterm_new(rows, columns);
  vterm_set_utf8(e.vterm, 1);
  vterm_output_set_callback(e.vterm, &Emulator::OnOutput, &e);
  // Bold stays bold: the colour index is what the program sent.
  vterm_state_set_bold_highbright(vterm_obtain_state(e.vterm), 0);
  e.screen = vterm_obtain_screen(e.vterm);
  e.callbacks.settermprop = &Emulator::OnTermProp;
  e.callbacks.bell = &Emulator::OnBell;
  e.callbacks.sb_pushline = &Emulator::OnScrollOff;
  vterm_screen_set_callbacks(e.screen, &e.callbacks, &e);
  e.fallbacks.csi = &Emulator::OnUnknownCsi;
  vterm_screen_set_unrecognised_fallbacks(e.screen, &e.fallbacks, &e);
  vterm_screen_reset(e.screen, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(emulator_->vterm);
}

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(emulator_->vterm, bytes.data(), bytes.size());
  vterm_screen_flush_damage(emulator_->screen);
}

void VtermScreen::AnswerTo(std::function<void(std::string_view)> sink) {
  emulator_->answers = std::move(sink);
}

void VtermScreen::SetSize(int rows, int columns) {
  vterm_set_size(emulator_->vterm, rows, columns);
}

void VtermScreen::HideCursorOnConsoleShape() {
  emulator_->console_shape_hides_cursor = true;
}

int VtermScreen::rows() const {
  int rows = 0, columns = 0;
  vterm_get_size(emulator_->vterm, &rows, &columns);
  return rows;
}

int VtermScreen::columns() const {
  int rows = 0, columns = 0;
  vterm_get_size(emulator_->vterm, &rows, &columns);
  return columns;
}

namespace {

// The PC colour number of the terminal's colours 0-7 (and of 8-15 less 8): the PC counts
// blue, green, red as bits 0, 1, 2; the terminal counts red, green, blue.
constexpr int kPcColourOfTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int PaletteIndex(const VTermColor& colour, bool is_default) {
  if (is_default) return -1;
  if (VTERM_COLOR_IS_RGB(&colour)) {
    const terminal::Rgb rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
    const auto* found = std::find(terminal::kVgaPalette.begin(), terminal::kVgaPalette.end(), rgb);
    return found != terminal::kVgaPalette.end()
               ? static_cast<int>(found - terminal::kVgaPalette.begin())
               : -1;
  }
  return colour.indexed.idx;
}

}  // namespace

TerminalCell VtermScreen::CellAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &cell);
  TerminalCell out;
  if (cell.chars[0] == 0) {
    out.text = " ";
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      screen::cp437::AppendUtf8(out.text, cell.chars[i]);
    }
  }
  out.foreground = PaletteIndex(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  out.background = PaletteIndex(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  // A cell of one RGB colour and one palette colour is no PC cell: it counts as RGB, and the
  // palette colour as none.
  out.rgb = VTERM_COLOR_IS_RGB(&cell.fg) || VTERM_COLOR_IS_RGB(&cell.bg);
  if (out.rgb && !VTERM_COLOR_IS_RGB(&cell.fg)) out.foreground = -1;
  if (out.rgb && !VTERM_COLOR_IS_RGB(&cell.bg)) out.background = -1;
  out.bold = cell.attrs.bold != 0;
  out.blink = cell.attrs.blink != 0;
  return out;
}

std::optional<screen::Attribute> VtermScreen::AttributeAt(int row, int column,
                                                          Brights brights) const {
  const TerminalCell cell = CellAt(row, column);
  if (cell.background < 0 || cell.background > 7 || cell.foreground < 0) return std::nullopt;
  int foreground = cell.foreground;
  if (cell.rgb != (brights == Brights::kVgaRgb)) return std::nullopt;
  if (brights != Brights::kBold) {
    if (foreground > 15 || cell.bold) return std::nullopt;
  } else {
    if (foreground > 7) return std::nullopt;
    if (cell.bold) foreground += 8;
  }
  const int pc_foreground = (foreground & 8) | kPcColourOfTerminal[foreground & 7];
  const int pc_background = kPcColourOfTerminal[cell.background];
  return static_cast<screen::Attribute>((cell.blink ? 0x80 : 0) | pc_background << 4 |
                                        pc_foreground);
}

bool VtermScreen::ShowsBlankIn(int row, int column, screen::Attribute attribute) const {
  const TerminalCell cell = CellAt(row, column);
  if (cell.background < 0 || cell.background > 7) return false;
  return kPcColourOfTerminal[cell.background] == screen::BackgroundOf(attribute) &&
         cell.blink == screen::BlinksIn(attribute);
}

int VtermScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vterm), &pos);
  return pos.row + 1;
}

int VtermScreen::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vterm), &pos);
  return pos.col + 1;
}

bool VtermScreen::CursorVisible() const {
  return emulator_->cursor_visible;
}

TerminalCursorShape VtermScreen::CursorShape() const {
  switch (emulator_->cursor_shape) {
    case VTERM_PROP_CURSORSHAPE_UNDERLINE:
      return TerminalCursorShape::kUnderline;
    case VTERM_PROP_CURSORSHAPE_BAR_LEFT:
      return TerminalCursorShape::kBar;
    default:
      return TerminalCursorShape::kBlock;
  }
}

int VtermScreen::ScrolledRows() const {
  return emulator_->scrolled_rows;
}

int VtermScreen::Bells() const {
  return emulator_->bells;
}

}  // namespace kelvor::test_support
