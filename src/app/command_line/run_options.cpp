#include "app/command_line/run_options.h"

#include <strings.h>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "base/decimal.h"

namespace kelvor::command_line {
namespace {

constexpr std::uint64_t kMillisecondsPerMinute = 60'000;
// Digits after the point that count (a ten-billionth of a minute is far below a millisecond).
constexpr std::size_t kFractionDigits = 10;

// A number of minutes above 0 and at most a day, whole or with a decimal fraction ("0.5"),
// rounded to the nearest millisecond (1 at least). In integers: floating-point parsing and
// rounding would bring the maths library into the program, and its memory at start.
std::optional<std::chrono::milliseconds> Minutes(const std::string& text) {
  const std::string_view whole = base::LeadingDigits(text);
  if (whole.empty()) return std::nullopt;
  const std::string_view rest = std::string_view(text).substr(whole.size());
  std::string_view fraction;
  if (!rest.empty()) {
    if (rest.front() != '.') return std::nullopt;
    fraction = rest.substr(1);
    if (base::LeadingDigits(fraction).size() != fraction.size()) return std::nullopt;
  }
  const bool above_zero = text.find_first_of("123456789") != std::string::npos;
  const bool fraction_above_zero = fraction.find_first_not_of('0') != std::string_view::npos;
  const std::string_view significant =
      whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
  const std::uint64_t whole_minutes =
      significant.empty() ? 0 : base::ParseDecimal<std::uint64_t>(significant).value_or(UINT64_MAX);
  const auto longest = static_cast<std::uint64_t>(kLongestIdleMinutes);
  if (!above_zero || whole_minutes > longest || (whole_minutes == longest && fraction_above_zero)) {
    return std::nullopt;
  }
  fraction = fraction.substr(0, kFractionDigits);
  std::uint64_t scale = 1;
  for (std::size_t digit = 0; digit < fraction.size(); ++digit) scale *= 10;
  const std::uint64_t parts = fraction.empty() ? 0 : *base::ParseDecimal<std::uint64_t>(fraction);
  const std::uint64_t milliseconds =
      whole_minutes * kMillisecondsPerMinute + (parts * kMillisecondsPerMinute + scale / 2) / scale;
  return std::chrono::milliseconds(std::max<std::uint64_t>(milliseconds, 1));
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

// A whole number from least to most (digits only) of the online mode's option name, when it is
// given: into value; what is wrong with it otherwise. what: how the message names the number.
std::optional<std::string> ReadWholeNumber(const GivenOptions& given, const std::string& name,
                                           const RunOptions& options, const std::string& what,
                                           long long least, long long most, long long& value) {
  const std::string* text = given.Value(name);
  if (text == nullptr) return std::nullopt;
  if (!options.intake_folder) return "option " + name + " goes with --intake";
  const auto number = base::ParseDecimal<long long>(*text);
  if (!number || *number < least || *number > most) {
    return "option " + name + " needs " + what + " from " + std::to_string(least) + " to " +
           std::to_string(most) + ", not " + Quoted(*text);
  }
  value = *number;
  return std::nullopt;
}

}  // namespace

std::variant<RunOptions, std::string> ReadRunOptions(const GivenOptions& given) {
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
  for (const auto& [name, limit] :
       {std::pair{"--idle", &options.idle_limit}, std::pair{"--time-limit", &options.time_limit}}) {
    const std::string* minutes = given.Value(name);
    if (minutes == nullptr) continue;
    if (!options.intake_folder) return "option " + std::string(name) + " goes with --intake";
    const auto value = Minutes(*minutes);
    if (!value) {
      return "option " + std::string(name) +
             " needs a number of minutes above 0 and at most 1440, not " + Quoted(*minutes);
    }
    *limit = *value;
  }
  long long most_applications = options.intake_limits.most_applications;
  if (auto mistake = ReadWholeNumber(given, "--max-applications", options, "a whole number", 1,
                                     kMostMaxApplications, most_applications)) {
    return *mistake;
  }
  options.intake_limits.most_applications = static_cast<int>(most_applications);
  long long keep_free = online::kDefaultKeepFreeMebibytes;
  if (auto mistake = ReadWholeNumber(given, "--keep-free", options, "a whole number of MiB", 0,
                                     kMostKeepFreeMebibytes, keep_free)) {
    return *mistake;
  }
  options.intake_limits.keep_free_bytes =
      static_cast<std::uint64_t>(keep_free) * online::kBytesPerMebibyte;
  if (const std::string* charset = given.Value("--charset")) {
    options.charset = CharsetNamed(*charset);
    if (!options.charset) {
      return "option --charset takes auto, utf-8 or cp437, not " + Quoted(*charset);
    }
  }
  if (const std::string* palette = given.Value("--palette")) {
    if (strcasecmp(palette->c_str(), "terminal") != 0 && strcasecmp(palette->c_str(), "pc") != 0) {
      return "option --palette takes pc or terminal, not " + Quoted(*palette);
    }
    options.keep_palette = strcasecmp(palette->c_str(), "terminal") == 0;
  }
  return options;
}

terminal::Charset RunCharset(const RunOptions& options) {
  if (options.charset) return *options.charset;
  if (options.door_drop_file) return terminal::Charset::kCp437;
  return options.intake_folder ? terminal::Charset::kDetect : terminal::Charset::kFromLocale;
}

}  // namespace kelvor::command_line
