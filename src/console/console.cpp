#include "console/console.h"

#include "console/key_strings.h"
#include "console/program_end.h"

namespace kelvor::console {

namespace {
constexpr int kIllegalFunctionCall = 5;
}

void Console::ClearScreen() {
  screen_.Clear();
}

void Console::SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  screen_.SetColour(foreground, background);
}

void Console::SetForeground(int foreground) {
  SetColour(foreground, screen_.Background());
}

void Console::Locate(int row, int column) {
  const int last_row = screen_.FunctionKeyLineOn() ? kTextWindowRows : kRows;
  if (row < 1 || row > last_row || column < 1 || column > kColumns) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  screen_.MoveTo(row, column);
}

void Console::Print(std::string_view text, bool line_end) {
  screen_.Write(text, line_end);
}

void Console::PrintNumber(std::int32_t value, bool line_end) {
  Print(FormatNumber(value), line_end);
}

std::string Console::Repeat(int count, std::string_view text) {
  if (count == 0) return {};
  if (count < 0 || text.empty()) {
    RaiseError(kIllegalFunctionCall);
    return {};
  }
  return std::string(static_cast<std::size_t>(count), text.front());
}

std::string Console::PollKey() {
  for (;;) {
    std::string key = host_.NextKey();
    if (key != keys::kCtrlBreak) return key;
  }
}

std::string Console::WaitKey() {
  for (;;) {
    std::string key = PollKey();
    if (!key.empty()) return key;
    host_.WaitForKey(screen_);
  }
}

void Console::Beep() {
  host_.Beep(screen_);
}

void Console::WriteStandardOutput(std::string_view bytes) {
  if (!host_.StandardOutputIsScreen()) {
    host_.WriteStandardOutput(bytes);
    return;
  }
  for (char byte : bytes) {
    if (byte == '\a') {
      host_.Beep(screen_);
    } else {
      screen_.Teletype(static_cast<unsigned char>(byte));
    }
  }
  host_.Present(screen_);
}

void Console::RaiseError(int number) {
  // Until the error handler exists every error is fatal: the report's first line, then the end.
  WriteStandardOutput(FatalReportLine(number));
  screen_.ShowCursor(screen_.Shape());
  throw ProgramEnd{kExitFailure};
}

void Console::EndProgram() {
  screen_.ShowCursor(screen_.Shape());
  throw ProgramEnd{0};
}

}  // namespace kelvor::console
