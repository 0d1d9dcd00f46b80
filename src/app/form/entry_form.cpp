#include "app/form/entry_form.h"

#include "console/key_strings.h"
#include "console/line_editor.h"
#include "screen/cp437.h"
#include "ui/drawing.h"
#include "ui/menu_bar.h"

namespace kelvor::form {
namespace {

constexpr int kFrameLeft = 5;
constexpr int kFrameInnerWidth = 60;
constexpr int kInputColumn = 34;
constexpr int kInputWidth = 31;
constexpr unsigned char kLightShade = 0xB0;  // "░"

void DrawForm(console::Console& console) {
  ui::DrawMenuBar(console, ui::MenuTitle::EnterYourInfo);
  ui::DrawRule(console);
  ui::ShadeRows(console, 4, 3);

  console.SetColour(11, 0);
  ui::PrintAt(console, 5, kFrameLeft, "╒");
  console.Locate(5, kFrameLeft + 1);
  console.Print(console.Repeat(kFrameInnerWidth, "\xCD"), true);
  ui::PrintAt(console, 5, kFrameLeft + 1 + kFrameInnerWidth, "╕");
  const std::string inner =
      cp437::FromUtf8("│") + std::string(kFrameInnerWidth, ' ') + cp437::FromUtf8("│");
  for (int row = 6; row <= 21; ++row) {
    console.Locate(row, kFrameLeft);
    console.Print(inner, true);
  }
  console.Locate(22, kFrameLeft);
  console.Print(
      cp437::FromUtf8("╘") + console.Repeat(kFrameInnerWidth, "\xCD") + cp437::FromUtf8("╛"), true);

  console.SetColour(14, 1);
  ui::PrintAt(console, 5, 50, " Entering Info ");

  console.SetColour(7, 0);
  for (const FieldLayout& layout : kFieldLayouts) {
    ui::PrintAt(console, layout.row, 7, layout.screen_label);
  }
}

void EnterField(console::Console& console, const FieldLayout& layout, ApplicantRecord& record) {
  console.SetColour(1, 2);
  console.Locate(layout.row, kInputColumn);
  console.Print(console.Repeat(kInputWidth, std::string(1, static_cast<char>(kLightShade))), true);
  console.Locate(layout.row, kInputColumn);
  record[layout.field] = console::LineInput(console, /*line_end_after=*/false);
  console.Locate(layout.row, kInputColumn);
  console.SetColour(7, 0);
  console.Print(std::string(kInputWidth, ' '), true);
  console.SetColour(3, 0);
  console.Locate(layout.row, kInputColumn);
  console.Print(record[layout.field], true);
}

Confirmation Confirm(console::Console& console) {
  console.SetColour(7, 0);
  ui::PrintAt(console, 20, 7, "Does the above information look correct? (Y/N/ESC)");
  for (;;) {
    std::string key = console.WaitKey();
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (key == "y") return Confirmation::Write;
    if (key == "n") return Confirmation::TypeAgain;
    if (key == keys::kEsc) return Confirmation::Abandon;
    console.Beep();
  }
}

}  // namespace

Confirmation RunEntryForm(console::Console& console, ApplicantRecord& record) {
  DrawForm(console);
  for (const FieldLayout& layout : kFieldLayouts) EnterField(console, layout, record);
  return Confirm(console);
}

}  // namespace kelvor::form
