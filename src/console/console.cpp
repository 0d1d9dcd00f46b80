#include "console/console.h"

#include <utility>

#include "console/key_strings.h"
#include "console/program_end.h"

#include <utility>

namespace kelvor::console {

Console::Console(Host& host) : Console(host, no_files_, no_printer_) {}

Console::Console(Host& host, FileChannels& files, Printer& printer)
    : host_(host), files_(files), printer_(printer) {}

void Console::ClearScreen() {
  screen_.Clear();
}

void Console::SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    RaiseError(ErrorCode::kIllegalFunctionCall);
    return;
  }
  screen_.SetColour(foreground, background);
}

void Console::SetForeground(int foreground) {
  SetColour(foreground, screen_.Background());
}

void Console::Locate(int row, int column) {
  const int last_row = screen_.FunctionKeyLineOn() ? screen::kTextWindowRows : screen::kRows;
  if (row < 1 || row > last_row || column < 1 || column > screen::kColumns) {
    RaiseError(ErrorCode::kIllegalFunctionCall);
    return;
  }
  screen_.MoveTo(row, column);
}

void Console::Print(std::string_view text, bool line_end) {
  screen_.Write(text, line_end);
}

void Console::PrintNumber(std::int32_t value, bool line_end) {
  Print(screen::FormatNumber(value), line_end);
}

std::string Console::Repeat(int count, std::string_view text) {
  if (count == 0) return {};
  if (count < 0 || text.empty()) {
    RaiseError(ErrorCode::kIllegalFunctionCall);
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
    WaitInHost();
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
    WaitInHost();
  }
}

void Console::OpenOutput(int channel, std::string_view name) {
  if (auto failure = files_.Open(channel, name))
    RaiseError(failure->code, std::move(failure->cause));
}

void Console::WriteText(int channel, std::string_view text, bool line_end) {
  if (auto failure = files_.Write(channel, text, line_end))
    RaiseError(failure->code, std::move(failure->cause));
}

void Console::Close(int channel) {
  if (auto failure = files_.Close(channel)) RaiseError(failure->code, std::move(failure->cause));
}

void Console::PrintToPrinter(std::string_view text, bool line_end) {
  std::string bytes(text);
  if (line_end) bytes += "\r\n";
  if (auto failure = printer_.Send(bytes)) RaiseError(failure->code, std::move(failure->cause));
}

void Console::WaitInHost() {
  const KeyWait wait = host_.WaitForKey(screen_, bounds_);
  if (wait != KeyWait::kKeyMayBeWaiting && end_handler_) end_handler_(*this, wait);
}

void Console::WaitForKeyUnlessBounded() {
  for (;;) {
    if (!PollEditorKey().empty()) return;
    if (host_.WaitForKey(screen_, bounds_) != KeyWait::kKeyMayBeWaiting) return;
  }
}

void Console::SetSessionEnds(KeyWaitBounds bounds, SessionEndHandler handler) {
  bounds_ = bounds;
  end_handler_ = std::move(handler);
}

void Console::InstallErrorHandler(ErrorHandler handler) {
  if (!handler_) handler_ = std::move(handler);
}

void Console::RaiseError(ErrorCode code, std::string cause) {
  raised_ = RaisedError{code, std::move(cause)};
  if (!handler_ || handler_running_ || ErrorNumber(code) >= kFirstUnhandledErrorNumber) {
    EndWithFatalReport(code);
  }
  handler_running_ = true;
  handler_(*this, code);
  handler_running_ = false;  // resumed: ready for the next error
}

void Console::EndProgram(int status) {
  // A failed end from inside the handler is the end its error brought about.
  if (status != 0 && handler_running_) ending_error_ = raised_;
  CloseChannels(/*commit=*/status == 0);
  printer_.Finish();
  RestoreScreenForEnd();
  throw ProgramEnd{status};
}

void Console::EndWithFatalReport(ErrorCode code) {
  ending_error_ =
      raised_ && raised_->code == code ? *raised_ : RaisedError{.code = code, .cause = {}};
  WriteStandardOutput(FatalReportLine(code));
  // A run that failed commits nothing half done.
  CloseChannels(/*commit=*/false);
  EndAfterReport(kExitFailure);
}

void Console::EndWithBreak() {
  host_.DiscardTypedKeys();
  WriteStandardOutput("*Break*");
  CloseChannels(/*commit=*/false);
  EndAfterReport(0);
}

void Console::EndAfterReport(int status) {
  printer_.Finish();
  if (host_.StandardInputIsKeyboard() && host_.StandardOutputIsScreen()) {
    WriteStandardOutput("\r\nHit any key to return to system");
    host_.PauseBriefly();
    host_.DiscardTypedKeys();
    // Nobody there for the idle limit, or the session's time out: the end is the one
    // reported, not the bound's.
    WaitForKeyUnlessBounded();
    WriteStandardOutput("\r\n");
  }
  RestoreScreenForEnd();
  throw ProgramEnd{status};
}

void Console::CloseChannels(bool commit) {
  if (!commit) {
    files_.DiscardAll();
    return;
  }
  // Close frees each channel before its failure is raised, so this ends however the handler
  // goes on.
  for (const int channel : files_.OpenChannels()) Close(channel);
}

void Console::RestoreScreenForEnd() {
  if (screen_.FunctionKeyLineOn()) {
    screen_.SetFunctionKeyLine(false);
    screen_.BlankBottomRow();
  }
  screen_.ShowCursor(screen::CursorShape::kUnderline);
}

}  // namespace kelvor::console
