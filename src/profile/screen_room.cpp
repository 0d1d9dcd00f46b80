#include "profile/screen_room.h"

#include <algorithm>
#include <set>
#include <string>

#include "network/screen_layout.h"
#include "network/settings_table.h"
#include "screen/cp437.h"

namespace kelvor::profile {
namespace {

// The widest title that, centred, still ends by column 78.
int CentredTitleRoom() {
  int width = network::kShellWidth;
  while (network::CentredColumn(width) + width - 1 > network::kShellWidth) --width;
  return width;
}

// The echo list's header and entries stand inside its frame.
int FrameRoom() {
  return network::kEchoListFrameColumn + network::kEchoListFrameInnerWidth -
         network::kEchoListTextColumn + 1;
}

struct ScreenText {
  std::string_view where;
  std::string_view text;  // with its tokens
  int room;               // columns
};

std::vector<ScreenText> TokenTexts() {
  const int exit_screen_room = network::kScreenWidth - network::kExitScreenColumn + 1;
  return {
      {"the title on the main screen", network::kTitleText, CentredTitleRoom()},
      {"the thanks on the exit screen", network::kThanksText, exit_screen_room},
      {"the reminder on the exit screen", network::kSendBackText, exit_screen_room},
      {"the header of the echo list", network::kEchoListHeaderText, FrameRoom()},
  };
}

std::string TooWide(std::string_view what, const std::string& shown, std::string_view where,
                    int room) {
  return std::string(what) + " makes \"" + screen::cp437::ToUtf8(shown) + "\" " +
         std::to_string(shown.size()) + " columns wide; " + std::string(where) + " has room for " +
         std::to_string(room);
}

void CheckTokenTexts(const SettingsFile& file, std::string_view settings_file,
                     Diagnostics& diagnostics) {
  std::set<int> blamed_lines;  // one refusal a line is enough
  for (const ScreenText& text : TokenTexts()) {
    const std::string shown = file.settings.Expand(text.text);
    if (static_cast<int>(shown.size()) <= text.room) continue;
    // The values in this text: each alone changes it. The one set last is blamed.
    std::string_view blamed = "a value";
    int line = 0;
    for (const network::Setting& setting : network::kSettings) {
      network::NetworkSettings alone;
      if (const std::string* value = network::ValueOf(file.settings, setting)) {
        network::SetValue(alone, setting, *value);
      }
      const auto given = file.lines.find(setting.name);
      if (alone.Expand(text.text) != text.text && given != file.lines.end() &&
          given->second > line) {
        blamed = setting.name;
        line = given->second;
      }
    }
    if (blamed_lines.insert(line).second) {
      diagnostics.Add(Severity::kError, settings_file, line,
                      TooWide(blamed, shown, text.where, text.room));
    }
  }
}

void CheckCreditLine(const SettingsFile& file, std::string_view settings_file,
                     Diagnostics& diagnostics) {
  const int room = std::min(network::kShellWidth - network::kMainScreenCreditColumn + 1,
                            network::kScreenWidth - network::kExitScreenColumn + 1);
  const std::string shown = network::CreditLine(file.settings);
  if (static_cast<int>(shown.size()) <= room) return;
  constexpr std::string_view kCreditAuthor = "credit_author";
  const auto given = file.lines.find(kCreditAuthor);
  diagnostics.Add(Severity::kError, settings_file, given == file.lines.end() ? 0 : given->second,
                  TooWide(kCreditAuthor, shown, "the credit line", room));
}

void CheckEchoLines(const std::vector<ListedEcho>& echoes, std::string_view area_list_file,
                    Diagnostics& diagnostics) {
  const int room = FrameRoom();
  for (const ListedEcho& echo : echoes) {
    const std::string shown = network::PrintOutLine(echo.entry);
    if (static_cast<int>(shown.size()) > room) {
      diagnostics.Add(Severity::kError, area_list_file, echo.line,
                      TooWide("the echo " + screen::cp437::ToUtf8(echo.entry.tag), shown,
                              "the frame of the echo list", room));
    }
  }
}

}  // namespace

void CheckScreenRoom(const SettingsFile& settings, std::string_view settings_file,
                     const std::vector<ListedEcho>& echoes, std::string_view area_list_file,
                     Diagnostics& diagnostics) {
  CheckTokenTexts(settings, settings_file, diagnostics);
  CheckCreditLine(settings, settings_file, diagnostics);
  CheckEchoLines(echoes, area_list_file, diagnostics);
}

}  // namespace kelvor::profile
