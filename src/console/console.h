#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/error_code.h"
#include "console/file_channels.h"
#include "console/host.h"
#include "console/printer.h"
#include "screen/screen.h"

namespace kelvor::console {

// The colour text screen, the keyboard and the beep as the program uses them. Every screen
// of the program is a run of these operations; the host shows the result.
//
// The contract of every operation: on an error the handler runs (RaiseError) and the
// operation has no effect; when the handler returns, the caller's next step runs. Errors are
// never returned. The devices below (FileChannels, Printer) return their failure, an error
// with its cause, and the Console raises it.
class Console {
 public:
  // A console without files or printer (opening a file or printing is "Device unavailable").
  explicit Console(Host& host);
  Console(Host& host, FileChannels& files, Printer& printer);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void ClearScreen();
  void SetColour(int foreground, int background);
  void SetForeground(int foreground);
  void Locate(int row, int column);
  void Print(std::string_view text, bool line_end);
  void PrintNumber(std::int32_t value, bool line_end);
  // count copies of the first character of text; a negative count or an empty text is an
  // illegal function call.
  std::string Repeat(int count, std::string_view text);

  // The next waiting key string, or "" at once; never waits, never echoes. Ctrl-Break and
  // the keys the poll drops are gone without trace.
  std::string PollKey();
  // Polls until a key comes, blocking in the host between polls.
  std::string WaitKey();
  void Beep();

  // The keyboard as the line editor reads it: Ctrl-Break comes through as keys::kCtrlBreak.
  std::string PollEditorKey();
  std::string WaitEditorKey();

  // Bytes to the standard output, outside the screen layer.
  void WriteStandardOutput(std::string_view bytes);

  // The output channels (files) and the printer.
  void OpenOutput(int channel, std::string_view name);
  void WriteText(int channel, std::string_view text, bool line_end);
  void Close(int channel);
  void PrintToPrinter(std::string_view text, bool line_end);
  // The print-out is complete: the printer finishes its job.
  void FinishPrintOut() { printer_.Finish(); }

  // The one error handler; installing it again has no further effect. It runs for an error
  // raised while it is installed and not running; returning from it resumes the program
  // with the step after the failing one.
  using ErrorHandler = std::function<void(Console& console, ErrorCode code)>;
  void InstallErrorHandler(ErrorHandler handler);
  bool ErrorHandlerRunning() const { return handler_running_; }

  // What happens when a bound ends a key wait (no key for the idle limit, the session's end
  // come): the handler runs there with why (kIdle, kSessionOver), and ends the program.
  // Without one, the waits have no bounds.
  using SessionEndHandler = std::function<void(Console& console, KeyWait why)>;
  void SetSessionEnds(KeyWaitBounds bounds, SessionEndHandler handler);

  // A failing operation reports its error here, with its cause in words where it knows it.
  void RaiseError(ErrorCode code, std::string cause = {});
  // The error that ended the program (by its report and end in the handler, or by the fatal
  // report), with its cause; none after any other end.
  const std::optional<RaisedError>& EndingError() const { return ending_error_; }
  // The program's end with the screen left as it is and no key awaited: open channels
  // closed (put in place only when the end is a success, status 0).
  [[noreturn]] void EndProgram(int status = 0);
  // An error nothing catches: the report on the standard output, the key prompt, status 1.
  [[noreturn]] void EndWithFatalReport(ErrorCode code);
  // Ctrl-C or Ctrl-Break in the line editor: "*Break*" at the cursor, the key prompt, status 0.
  [[noreturn]] void EndWithBreak();

  screen::Screen& screen() { return screen_; }
  const screen::Screen& screen() const { return screen_; }

 private:
  // What every way out shares: the key prompt when a person is there to answer it, the
  // cursor shown, the label line off.
  [[noreturn]] void EndAfterReport(int status);
  void RestoreScreenForEnd();
  // commit: each open channel is closed as Close does; otherwise every unfinished file is
  // dropped.
  void CloseChannels(bool commit);
  // One wait in the host, the idle end included.
  void WaitInHost();
  // Waits for any key, or until a bound ends the wait (the handler not run).
  void WaitForKeyUnlessBounded();

  Host& host_;
  NoFileChannels no_files_;
  NoPrinter no_printer_;
  FileChannels& files_;
  Printer& printer_;
  screen::Screen screen_;
  ErrorHandler handler_;
  bool handler_running_ = false;
  std::optional<RaisedError> raised_;  // the last error raised
  std::optional<RaisedError> ending_error_;
  KeyWaitBounds bounds_;
  SessionEndHandler end_handler_;
};

}  // namespace kelvor::console
