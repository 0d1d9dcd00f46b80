#include "app/form/entry_form.h"

#include "base/ascii.h"
#include "console/key_strings.h"
#include "console/line_editor.h"
#include "ui/colours.h"
#include "ui/drawing.h"
#include "ui/glyphs.h"
#include "ui/menu_bar.h"

namespace kelvor::form {
namespace {

constexpr int kFrameLeft = 5;
constexpr int kFrameInnerWidth = 60;
constexpr int kInputColumn = 34;
constexpr int kInputWidth = 31;

void DrawForm(console::Console& console) {
  ui::DrawMenuBar(console, ui::MenuTitle::kEnterYourInfo);
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 3);

  ui::DrawFrame(console,
                {.top = 5, .bottom = 22, .left = kFrameLeft, .inner_width = kFrameInnerWidth});

  ui::SetColour(console, ui::kFrameTitle);
  ui::PrintAt(console, 5, 50, " Entering Info ");

  ui::SetColour(console, ui::kText);
  for (const FieldLayout& layout : kFieldLayouts) {
    ui::PrintAt(console, layout.row, 7, layout.screen_label);
  }
}

void EnterField(console::Console& console, const FieldLayout& layout, ApplicantRecord& record,
                const ApplicantRecord& starting_values) {
  ui::SetColour(console, ui::kInputField);
  console.Locate(layout.row, kInputColumn);
  console.Print(console.Repeat(kInputWidth, ui::glyph::kLightShade), true);
  console.Locate(layout.row, kInputColumn);
  record[layout.field] =
      console::LineInput(console, /*line_end_after=*/false, starting_values[layout.field]);
  console.Locate(layout.row, kInputColumn);
  ui::SetColour(console, ui::kText);
  console.Print(std::string(kInputWidth, ' '), true);
  ui::SetColour(console, ui::kPlain);
  console.Locate(layout.row, kInputColumn);
  console.Print(record[layout.field], true);
}

Confirmation Confirm(console::Console& console) {
  ui::SetColour(console, ui::kText);
  ui::PrintAt(console, 20, 7, "Does the above information look correct? (Y/N/ESC)");
  for (;;) {
    const std::string key = base::AsciiLower(console.WaitKey());
    if (key == "y") return Confirmation::kWrite;
    if (key == "n") return Confirmation::kTypeAgain;
    if (key == console::keys::kEsc) return Confirmation::kAbandon;
    console.Beep();
  }
}

}  // namespace

Confirmation RunEntryForm(console::Console& console, ApplicantRecord& record,
                          const ApplicantRecord& starting_values) {
  DrawForm(console);
  for (const FieldLayout& layout : kFieldLayouts) {
    EnterField(console, layout, record, starting_values);
  }
  return Confirm(console);
}

}  // namespace kelvor::form
