// The line editor: one line of typed text, echoed on the screen model as Print writes.
//
// Batches. A person typing gives one character per key wait; characters already waiting
// (typed ahead, or pasted) are taken up to 16 at a time, and the 255-character limit
// refuses such a batch as a whole with one beep. The key that ends a batch is held and
// handled next, so nothing typed is lost or reordered. Each batch costs one splice and one
// echo of at most the text's 255 cells, so a long paste takes time in proportion to it.
#include "console/line_editor.h"

#include <algorithm>
#include <optional>

#include "console/editor_keys.h"
#include "console/input_value.h"
#include "console/text_cells.h"

namespace kelvor::console {
namespace {

using Action = EditorAction;

constexpr std::size_t kMaxBatch = 16;

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A cursor past column 80 first moves to column 1 of the next row, which is blanked.
screen::Screen& StartAtCursor(screen::Screen& screen) {
  if (screen.PastEnd()) {
    screen.LineEnd();
    screen.At(screen.Row(), screen.Column()) = screen::Cell{' ', screen.CurrentAttribute()};
  }
  return screen;
}

class LineEditor {
 public:
  explicit LineEditor(Console& console)
      : console_(console), screen_(console.screen()), cells_(StartAtCursor(screen_)) {}

  // The text starts as given, echoed, with the editing position at its end.
  void Start(std::string_view text) {
    const std::string_view kept = text.substr(0, std::min(text.size(), kMaxLineLength));
    Splice(0, 0, kept);
    position_ = kept.size();
  }

  // Edits until Enter and returns the text; the cursor is left at the editing position.
  std::string Run() {
    for (;;) {
      PlaceCursor();
      const std::string key = NextKey();
      const EditorKey effect = EditorKeyOf(key);
      if (effect.ends_insert) insert_ = false;
      if (effect.action == Action::kEnter) break;
      Perform(effect.action, key);
    }
    // Enter echoes the rest of the text once more and puts the cursor back.
    for (std::size_t i = position_; i < text_.size(); ++i) {
      cells_.Put(i, static_cast<unsigned char>(text_[i]));
    }
    PlaceCursor();
    return text_;
  }

 private:
  std::string NextKey() {
    if (held_key_) {
      std::string key = std::move(*held_key_);
      held_key_.reset();
      return key;
    }
    screen_.ShowCursor(insert_ ? screen::CursorShape::kHalfBlock : screen::CursorShape::kUnderline);
    std::string key = console_.WaitEditorKey();
    screen_.HideCursor();
    return key;
  }

  void Perform(Action action, const std::string& key) {
    const std::size_t size = text_.size();
    switch (action) {
      case Action::kType:
        TypeBatch(key);
        return;
      case Action::kBackspace:
        if (size == 0) return;
        if (position_ > 0) --position_;  // at the start it deletes the first character
        Splice(position_, 1, {});
        return;
      case Action::kDelete:
        if (position_ < size) Splice(position_, 1, {});
        return;
      case Action::kClear:
        Splice(0, size, {});
        position_ = 0;
        return;
      case Action::kDeleteToEnd:
        Splice(position_, size - position_, {});
        return;
      case Action::kHome:
        position_ = 0;
        return;
      case Action::kEnd:
        position_ = size;
        return;
      case Action::kLeft:
        if (position_ > 0) --position_;
        return;
      case Action::kRight:
        if (position_ < size) {
          ++position_;
        } else {
          Type(" ");
        }
        return;
      case Action::kWordLeft:
        while (position_ > 0 && !IsWordCharacter(text_[position_ - 1])) --position_;
        while (position_ > 0 && IsWordCharacter(text_[position_ - 1])) --position_;
        return;
      case Action::kWordRight:
        while (position_ < size && IsWordCharacter(text_[position_])) ++position_;
        while (position_ < size && !IsWordCharacter(text_[position_])) ++position_;
        return;
      case Action::kToggleInsert:
        insert_ = !insert_;
        return;
      case Action::kTab:
        Type(std::string(8 - position_ % 8, ' '));
        return;
      case Action::kToggleFunctionKeyLine:
        ToggleFunctionKeyLine();
        return;
      case Action::kBreak:
        position_ = size;
        PlaceCursor();
        console_.EndWithBreak();  // throws
        return;
      case Action::kBeep:
        console_.Beep();
        return;
      case Action::kEnter:
      case Action::kNothing:
      case Action::kIgnore:
        return;
    }
  }

  // The first character and the ones already waiting behind it, up to a batch.
  void TypeBatch(const std::string& first) {
    std::string batch = first;
    while (batch.size() < kMaxBatch) {
      std::string next = console_.PollEditorKey();
      if (next.empty()) break;
      if (EditorKeyOf(next).action != Action::kType) {
        held_key_ = std::move(next);
        break;
      }
      batch += next;
    }
    Type(batch);
  }

  // Writes characters at the editing position, inserted or overwriting by the mode; what
  // would make the text too long is refused whole with one beep.
  void Type(std::string_view characters) {
    const std::size_t overwritten =
        insert_ ? 0 : std::min(characters.size(), text_.size() - position_);
    if (text_.size() - overwritten + characters.size() > kMaxLineLength) {
      console_.Beep();
      return;
    }
    Splice(position_, overwritten, characters);
    position_ += characters.size();
  }

  // Replaces erase characters at from with insert and echoes the change: the characters
  // that changed or moved are written again, cells the text no longer reaches are blanked.
  void Splice(std::size_t from, std::size_t erase, std::string_view insert) {
    const std::size_t old_size = text_.size();
    text_.replace(from, erase, insert);
    const std::size_t echo_end = erase == insert.size() ? from + insert.size() : text_.size();
    for (std::size_t i = from; i < echo_end; ++i) {
      cells_.Put(i, static_cast<unsigned char>(text_[i]));
    }
    for (std::size_t i = text_.size(); i < old_size; ++i) cells_.Put(i, ' ');
  }

  // The cursor at the editing position. A text ending in column 80 with the position at
  // its end puts the cursor on the next row, whose first cell is blanked.
  void PlaceCursor() {
    const CellPlace place = cells_.PlaceOf(position_);
    if (position_ == text_.size() && position_ > 0 && place.column == 1) {
      screen_.At(place.row, place.column) = screen::Cell{' ', screen_.CurrentAttribute()};
    }
    screen_.MoveTo(place.row, place.column);
  }

  void ToggleFunctionKeyLine() {
    const bool on = !screen_.FunctionKeyLineOn();
    screen_.SetFunctionKeyLine(on);
    if (on) {
      screen_.DrawFunctionKeyLine();
      return;
    }
    screen_.BlankBottomRow();
  }

  Console& console_;
  screen::Screen& screen_;
  TextCells cells_;
  std::string text_;
  std::size_t position_ = 0;
  bool insert_ = false;
  // The key that ended a batch, handled before anything more is read.
  std::optional<std::string> held_key_;
};

}  // namespace

std::string LineInput(Console& console, bool line_end_after, std::string_view initial) {
  LineEditor editor(console);
  editor.Start(initial);
  std::string text = editor.Run();
  if (line_end_after) console.Print({}, true);
  return text;
}

std::string InputLine(Console& console, std::string_view prompt) {
  for (;;) {
    console.screen().WriteRaw(prompt);
    const std::string line = LineInput(console, true);
    if (std::optional<std::string> value = ReadInputValue(line)) return *value;
    console.Print({}, true);
    console.Print("Redo from start", true);
  }
}

}  // namespace kelvor::console
