#include "app/online/run_options.h"

#include <strings.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/decimal.h"

namespace kelvor::online {
namespace {

constexpr double kMillisecondsPerMinute = 60'000;

// A number of minutes above 0 and at most a day, whole or with a decimal fraction ("0.5").
std::optional<std::chrono::milliseconds> Minutes(const std::string& text) {
  if (text.empty() || (text.front() < '0' || text.front() > '9')) return std::nullopt;
  double minutes = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), minutes, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!(minutes > 0) || minutes > kLongestIdleMinutes) return std::nullopt;
  const auto milliseconds = std::llround(minutes * kMillisecondsPerMinute);
  return std::chrono::milliseconds(std::max<long long>(milliseconds, 1));
}

// A whole number from least to most, digits only.
std::optional<long long> WholeNumber(const std::string& text, long long least, long long most) {
  const auto number = base::ParseDecimal<long long>(text);
  if (!number || *number < least || *number > most) return std::nullopt;
  return number;
}

// A value as a message shows it: quoted, control bytes as '?'.
std::string Quoted(const std::string& value) {
  std::string text = "'";
  for (const char c : value) text += static_cast<unsigned char>(c) < 32 || c == '\x7f' ? '?' : c;
  return text + "'";
}

std::optional<terminal::Charset> CharsetNamed(const std::string& name) {
  if (strcasecmp(name.c_str(), "auto") == 0) return terminal::Charset::kDetect;
  if (strcasecmp(name.c_str(), "utf-8") == 0) return terminal::Charset::kUtf8;
  if (strcasecmp(name.c_str(), "cp437") == 0) return terminal::Charset::kCp437;
  return std::nullopt;
}

}  // namespace

std::variant<RunOptions, std::string> ReadRunOptions(const command_line::GivenOptions& given) {
  RunOptions options;
  if (const std::string* folder = given.Value("--intake")) {
    if (folder->empty()) return std::string("option --intake needs a folder (DIR)");
    options.intake_folder = *folder;
  }
  if (const std::string* drop_file = given.Value("--door")) {
    if (!options.intake_folder) return std::string("option --door goes with --intake");
    if (drop_file->empty()) return std::string("option --door needs a drop file (DROPFILE)");
    options.door_drop_file = *drop_file;
  }
  if (const std::string* idle = given.Value("--idle")) {
    if (!options.intake_folder) return std::string("option --idle goes with --intake");
    const auto limit = Minutes(*idle);
    if (!limit) {
      return "option --idle needs a number of minutes above 0 and at most 1440, not " +
             Quoted(*idle);
    }
    options.idle_limit = *limit;
  }
  if (const std::string* most = given.Value("--max-applications")) {
    if (!options.intake_folder) return std::string("option --max-applications goes with --intake");
    const auto number = WholeNumber(*most, 1, kMostMaxApplications);
    if (!number) {
      return "option --max-applications needs a whole number from 1 to " +
             std::to_string(kMostMaxApplications) + ", not " + Quoted(*most);
    }
    options.intake_limits.most_applications = static_cast<int>(*number);
  }
  if (const std::string* keep = given.Value("--keep-free")) {
    if (!options.intake_folder) return std::string("option --keep-free goes with --intake");
    const auto number = WholeNumber(*keep, 0, kMostKeepFreeMebibytes);
    if (!number) {
      return "option --keep-free needs a whole number of MiB from 0 to " +
             std::to_string(kMostKeepFreeMebibytes) + ", not " + Quoted(*keep);
    }
    options.intake_limits.keep_free_bytes = static_cast<std::uint64_t>(*number) * kBytesPerMebibyte;
  }
  if (const std::string* charset = given.Value("--charset")) {
    options.charset = CharsetNamed(*charset);
    if (!options.charset) {
      return "option --charset takes auto, utf-8 or cp437, not " + Quoted(*charset);
    }
  }
  return options;
}

terminal::Charset RunCharset(const RunOptions& options) {
  if (options.charset) return *options.charset;
  if (options.door_drop_file) return terminal::Charset::kCp437;
  return options.intake_folder ? terminal::Charset::kDetect : terminal::Charset::kFromLocale;
}

}  // namespace kelvor::online
