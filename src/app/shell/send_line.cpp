#include "app/shell/send_line.h"

#include "devices/file_name.h"
#include "screen/cp437.h"

namespace kelvor::shell {
namespace {

// Characters no shell takes for anything but part of a word. The code page's letters reach
// the shell as UTF-8, which it takes as word characters too.
bool PlainInAShell(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("%+,-./:=@_").find(c) != std::string_view::npos ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The word as typed at a shell prompt: as it is, or in single quotes (a quote within as '\'').
std::string ShellWord(std::string_view word) {
  bool plain = !word.empty();
  for (const char c : word) plain = plain && PlainInAShell(c);
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::optional<std::string> SendCommandLine(std::string_view program,
                                           const form::ApplicantRecord& record,
                                           const network::NetworkSettings& settings) {
  if (!settings.coordinator_binkp) return std::nullopt;
  const std::string name = form::ApplicationFileName(record);
  if (devices::CheckFileName(name).error) return std::nullopt;
  return "To send it now: " + ShellWord(screen::cp437::FromUtf8(program)) + " --send " +
         ShellWord(devices::UpperCaseFileName(name));
}

}  // namespace kelvor::shell
