#include "app/door/drop_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/display_text.h"
#include "base/unique_fd.h"
#include "screen/cp437.h"

namespace kelvor::door {
namespace {

// Where a format keeps what the door reads: line numbers from 1.
struct Layout {
  std::string_view name;
  std::size_t lines;  // the fewest lines a whole file has
  std::size_t real_name;
  std::size_t minutes_left;
  std::size_t emulation;
  std::size_t node;
  // The emulation's line is DOOR.SYS's graphics mode (letters), not DOOR32.SYS's number.
  bool graphics_mode;
};
constexpr Layout kDoor32Sys{"DOOR32.SYS", 11, 6, 9, 10, 11, false};
constexpr Layout kDoorSys{"DOOR.SYS", 20, 10, 19, 20, 4, true};

// The text's lines, without their CR LF or LF; a last line without one counts too.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "line 9, the minutes left, is 'abc', not a whole number".
std::string Wrong(std::size_t line, std::string_view what, std::string_view value,
                  std::string_view wanted) {
  return "line " + std::to_string(line) + ", " + std::string(what) + ", is '" +
         base::ShownText(std::string(value), '?') + "', not " + std::string(wanted);
}

bool NamesComPort(std::string_view line) {
  const std::string upper = base::AsciiUpper(std::string(Trimmed(line)));
  return upper.starts_with("COM") && upper.size() > 3 && upper[3] >= '0' && upper[3] <= '9';
}

// A name as the form takes it: its blanks at the ends and its control bytes gone.
std::string NameText(std::string_view line) {
  std::string name;
  for (const char c : screen::cp437::FromUtf8OrCp437(Trimmed(line))) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7f') name += c;
  }
  return name;
}

// DOOR32.SYS's emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics) or DOOR.SYS's
// graphics mode (GR graphics, NG none, 7E a 7-bit caller): whether the caller reads ANSI.
std::optional<bool> ReadsAnsi(const Layout& layout, std::string_view value) {
  if (layout.graphics_mode) {
    const std::string mode = base::AsciiUpper(std::string(value));
    if (mode == "GR") return true;
    if (mode == "NG" || mode == "7E") return false;
    return std::nullopt;
  }
  const auto emulation = base::ParseDecimal<int>(value);
  if (!emulation || *emulation > 4) return std::nullopt;
  return *emulation != 0;
}

std::variant<DropFile, std::string> Parse(const Layout& layout,
                                          const std::vector<std::string_view>& lines) {
  if (lines.size() < layout.lines) {
    return "it has " + std::to_string(lines.size()) + " lines, and a " + std::string(layout.name) +
           " has " + std::to_string(layout.lines);
  }
  const auto line = [&](std::size_t number) { return Trimmed(lines[number - 1]); };
  DropFile drop;
  drop.real_name = NameText(lines[layout.real_name - 1]);
  const auto minutes = base::ParseDecimal<int>(line(layout.minutes_left));
  if (!minutes) {
    return Wrong(layout.minutes_left, "the minutes left", line(layout.minutes_left),
                 "a whole number");
  }
  drop.minutes_left = *minutes;
  const auto ansi = ReadsAnsi(layout, line(layout.emulation));
  if (!ansi) {
    return Wrong(layout.emulation, layout.graphics_mode ? "the graphics mode" : "the emulation",
                 line(layout.emulation), layout.graphics_mode ? "GR, NG or 7E" : "0 to 4");
  }
  drop.ansi = *ansi;
  const auto node = base::ParseDecimal<int>(line(layout.node));
  if (!node) return Wrong(layout.node, "the node", line(layout.node), "a whole number");
  drop.node = *node;
  return drop;
}

}  // namespace

std::variant<DropFile, std::string> ParseDropFile(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty()) return std::string("it is empty");
  return Parse(NamesComPort(lines.front()) ? kDoorSys : kDoor32Sys, lines);
}

std::variant<DropFile, std::string> ReadDropFile(const std::string& path) {
  const std::string shown = base::ShownText(path, '?');
  // read(2), not a std::ifstream: the streams would bring the C++ locale machinery into the
  // program, and with it memory it needs nowhere else.
  const base::UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return "cannot read the drop file " + shown + ": " + std::strerror(errno);
  std::string text(kLargestDropFile + 1, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    const ssize_t count = read(file.get(), text.data() + size, text.size() - size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return "cannot read the drop file " + shown + ": " + std::strerror(errno);
    if (count == 0) break;
    size += static_cast<std::size_t>(count);
  }
  text.resize(size);
  if (text.size() > kLargestDropFile) {
    return "the drop file " + shown + " cannot be taken: it is larger than 64 KiB";
  }
  auto parsed = ParseDropFile(text);
  if (auto* why = std::get_if<std::string>(&parsed)) {
    return "the drop file " + shown + " cannot be taken: " + *why;
  }
  return parsed;
}

}  // namespace kelvor::door
