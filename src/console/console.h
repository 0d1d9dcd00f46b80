#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/screen.h"

namespace kelvor::console {

// The colour text screen, the keyboard and the beep as the program uses them. Every screen
// of the program is a run of these operations; the host shows the result.
class Console {
 public:
  explicit Console(Host& host) : host_(host) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void ClearScreen();
  void SetColour(int foreground, int background);
  void SetForeground(int foreground);
  void Locate(int row, int column);
  void Print(std::string_view text, bool line_end);
  void PrintNumber(std::int32_t value, bool line_end);
  // count copies of the first character of text; a negative count or an empty text is error 5.
  std::string Repeat(int count, std::string_view text);

  // The next waiting key string, or "" at once; never waits, never echoes. Ctrl-Break and
  // the keys the poll drops are gone without trace.
  std::string PollKey();
  // Polls until a key comes, blocking in the host between polls.
  std::string WaitKey();
  void Beep();

  // Bytes to the standard output, outside the screen layer.
  void WriteStandardOutput(std::string_view bytes);

  // A failing operation reports its error number here.
  void RaiseError(int number);
  // The program's normal end: the screen stays as it is.
  [[noreturn]] void EndProgram();

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Host& host() { return host_; }

 private:
  Host& host_;
  Screen screen_;
};

}  // namespace kelvor::console
