#include "console/console.h"

#include "console/key_strings.h"
#include "console/program_end.h"

namespace kelvor::console {

namespace {
constexpr int kIllegalFunctionCall = 5;
}

Console::Console(Host& host) : Console(host, no_printer_) {}

Console::Console(Host& host, Printer& printer)
    : host_(host), printer_(printer), files_([this](int number) { RaiseError(number); }) {}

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

std::string Console::PollEditorKey() {
  return host_.NextKey();
}

std::string Console::WaitEditorKey() {
  for (;;) {
    std::string key = PollEditorKey();
    if (!key.empty()) return key;
    host_.WaitForKey(screen_);
  }
}

void Console::OpenOutput(int channel, std::string_view name) {
  files_.Open(channel, name);
}

void Console::WriteText(int channel, std::string_view text, bool line_end) {
  files_.Write(channel, text, line_end);
}

void Console::Close(int channel) {
  files_.Close(channel);
}

void Console::PrintToPrinter(std::string_view text, bool line_end) {
  std::string bytes(text);
  if (line_end) bytes += "\r\n";
  if (const int error = printer_.Send(bytes); error != 0) RaiseError(error);
}

void Console::InstallErrorHandler(ErrorHandler handler) {
  if (!handler_) handler_ = std::move(handler);
}

void Console::RaiseError(int number) {
  if (!handler_ || handler_running_ || number >= 256) EndWithFatalReport(number);
  handler_running_ = true;
  handler_(*this, number);
  handler_running_ = false;  // resumed: ready for the next error
}

void Console::EndProgram(int status) {
  files_.CloseAll(/*commit=*/status == 0);
  printer_.Finish();
  RestoreScreenForEnd();
  throw ProgramEnd{status};
}

void Console::EndWithFatalReport(int number) {
  WriteStandardOutput(FatalReportLine(number));
  // A run that failed commits nothing half done.
  files_.CloseAll(/*commit=*/false);
  EndAfterReport(kExitFailure);
}

void Console::EndWithBreak() {
  host_.DiscardTypedKeys();
  WriteStandardOutput("*Break*");
  files_.CloseAll(/*commit=*/false);
  EndAfterReport(0);
}

void Console::EndAfterReport(int status) {
  printer_.Finish();
  if (host_.StandardInputIsKeyboard() && host_.StandardOutputIsScreen()) {
    WriteStandardOutput("\r\nHit any key to return to system");
    host_.PauseBriefly();
    host_.DiscardTypedKeys();
    WaitEditorKey();
    WriteStandardOutput("\r\n");
  }
  RestoreScreenForEnd();
  throw ProgramEnd{status};
}

void Console::RestoreScreenForEnd() {
  if (screen_.FunctionKeyLineOn()) {
    screen_.SetFunctionKeyLine(false);
    for (int column = 1; column <= kColumns; ++column) {
      screen_.At(kRows, column) = Cell{' ', screen_.CurrentAttribute()};
    }
  }
  screen_.ShowCursor(CursorShape::Underline);
}

}  // namespace kelvor::console
