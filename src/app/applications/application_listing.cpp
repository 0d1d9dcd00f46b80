#include "app/applications/application_listing.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/display_text.h"
#include "screen/cp437.h"

namespace kelvor::applications {
namespace {

// Every control byte as '?', so that a file's name cannot move the terminal.
std::string Shown(std::string_view text) {
  return base::ShownText(text, '?');
}

using form::Field;

constexpr std::size_t kMostTextColumns = 24;
constexpr std::size_t kColumnCount = std::size(kColumnNames);
using Row = std::array<std::string, kColumnCount>;
enum Column : std::size_t {
  kArrived,
  kHow,
  kFile,
  kPacket,
  kName,
  kBbs,
  kCity,
  kPhone,
  kMailer,
  kSoftware,
  kAddress,
  kProblem,
  kReceipt,
  kStreet,
  kState
};

// The build's 64-bit time (CMakeLists.txt) keeps every file time, on 32-bit machines too.
static_assert(sizeof(std::time_t) >= sizeof(FileTime::seconds));

Row RowOf(const ReceivedApplication& entry, const TimeShown& time_shown, bool seconds) {
  Row row;
  row[kArrived] = ShownTime(entry.arrived, time_shown, seconds);
  row[kHow] = ArrivalName(entry.arrival);
  row[kFile] = Shown(entry.file);
  row[kPacket] = Shown(entry.packet);
  row[kAddress] = entry.address;
  row[kProblem] = Shown(entry.problem);
  row[kReceipt] = entry.receipt;
  if (entry.record) {
    const form::ApplicantRecord& record = *entry.record;
    const auto value = [&](Field field) { return screen::cp437::ToUtf8(record[field]); };
    const std::string first = value(Field::kFirstName);
    const std::string last = value(Field::kLastName);
    row[kName] = first.empty() || last.empty() ? first + last : first + " " + last;
    row[kStreet] = value(Field::kStreetAddress);
    row[kCity] = value(Field::kCity);
    row[kState] = value(Field::kState);
    row[kBbs] = value(Field::kBbsName);
    row[kPhone] = value(Field::kBbsNumber);
    row[kMailer] = value(Field::kMailer);
    row[kSoftware] = value(Field::kBbsSoftware);
  }
  return row;
}

// Columns a UTF-8 text takes: one a character.
std::size_t Width(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The text cut to `most` columns, its last one "…" when it was cut.
std::string Cut(const std::string& text, std::size_t most) {
  if (Width(text) <= most) return text;
  std::size_t kept = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      if (kept == most - 1) break;
      ++kept;
    }
    ++at;
  }
  return text.substr(0, at) + "…";
}

std::string TextList(const std::vector<Row>& rows, const std::vector<bool>& valid) {
  // Where the reply goes (street, city, state) right after the name.
  static constexpr std::array<Column, 12> kShown = {kArrived, kHow,    kFile,   kReceipt,
                                                    kName,    kStreet, kCity,   kState,
                                                    kBbs,     kPhone,  kMailer, kSoftware};
  static constexpr std::array<std::string_view, 12> kHeadings = {
      "ARRIVED", "HOW",   "FILE", "RECEIPT", "NAME",   "STREET",
      "CITY",    "STATE", "BBS",  "PHONE",   "MAILER", "SOFTWARE"};
  using Line = std::array<std::string, kShown.size()>;
  std::vector<Line> cells;
  std::array<std::size_t, kShown.size()> widths{};
  const auto measure = [&](const Line& line, bool all) {
    for (std::size_t c = 0; c < (all ? line.size() : 3); ++c) {
      widths[c] = std::max(widths[c], Width(line[c]));
    }
  };
  Line heading;
  std::copy(kHeadings.begin(), kHeadings.end(), heading.begin());
  measure(heading, true);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Line line;
    for (std::size_t c = 0; c < kShown.size(); ++c) {
      const std::string& value = rows[r][kShown[c]];
      line[c] = c > kFile ? Cut(value.empty() ? "-" : value, kMostTextColumns) : value;
    }
    measure(line, valid[r]);
    cells.push_back(std::move(line));
  }
  const auto write = [&](const Line& line, std::size_t count, const std::string& rest) {
    std::string out;
    for (std::size_t c = 0; c < count; ++c) {
      out += line[c];
      if (c + 1 < count || !rest.empty()) out += std::string(widths[c] - Width(line[c]) + 2, ' ');
    }
    return out + rest + "\n";
  };
  std::string out = write(heading, heading.size(), "");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += valid[r] ? write(cells[r], cells[r].size(), "")
                    : write(cells[r], 3, "not an application: " + rows[r][kProblem]);
  }
  return out;
}

std::string CsvValue(std::string_view value) {
  std::string text(value);
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) {
    text.insert(0, "'");
  }
  const bool quoted = text.find_first_of(",\"") != std::string::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string SeparatedList(const std::vector<Row>& rows, ListFormat format) {
  const bool csv = format == ListFormat::kCsv;
  const std::string_view end = csv ? "\r\n" : "\n";
  const char separator = csv ? ',' : '\t';
  std::string out;
  const auto line = [&](const auto& values) {
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      if (c != 0) out += separator;
      const std::string_view value(values[c]);
      if (csv) {
        out += CsvValue(value);
      } else {
        out += value;
      }
    }
    out += end;
  };
  line(kColumnNames);
  for (const Row& row : rows) line(row);
  return out;
}

}  // namespace

std::optional<ListFormat> ParseListFormat(std::string_view name) {
  if (name == "text") return ListFormat::kText;
  if (name == "tsv") return ListFormat::kTsv;
  if (name == "csv") return ListFormat::kCsv;
  return std::nullopt;
}

void SortNewestFirst(std::vector<ReceivedApplication>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ReceivedApplication& a, const ReceivedApplication& b) {
                     if (a.arrived != b.arrived) return a.arrived > b.arrived;
                     return a.file < b.file;
                   });
}

std::string ShownTime(const FileTime& time, const TimeShown& time_shown, bool seconds) {
  const std::tm local = time_shown(static_cast<std::time_t>(time.seconds));
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), seconds ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M", &local);
  return text.data();
}

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

std::string FormatList(const std::vector<ReceivedApplication>& entries, ListFormat format,
                       const TimeShown& time_shown) {
  std::vector<Row> rows;
  std::vector<bool> valid;
  rows.reserve(entries.size());
  for (const ReceivedApplication& entry : entries) {
    rows.push_back(RowOf(entry, time_shown, format != ListFormat::kText));
    valid.push_back(entry.valid());
  }
  return format == ListFormat::kText ? TextList(rows, valid) : SeparatedList(rows, format);
}

}  // namespace kelvor::applications
