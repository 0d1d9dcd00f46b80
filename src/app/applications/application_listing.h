#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/applications/received_application.h"

// The list of received applications as `--applications` writes it: lined-up columns for a
// person, or tab- or comma-separated values for a spreadsheet or a script.
namespace kelvor::applications {

enum class ListFormat { kText, kTsv, kCsv };

// "text", "tsv", "csv".
std::optional<ListFormat> ParseListFormat(std::string_view name);

// Newest first; of the same moment, by the stored file's name, then as found.
void SortNewestFirst(std::vector<ReceivedApplication>& entries);

// The time a moment is shown in: the local time where the program runs.
using TimeShown = std::function<std::tm(std::time_t)>;
std::tm LocalTime(std::time_t moment);

// "YYYY-MM-DD HH:MM", or with ":SS".
std::string ShownTime(const FileTime& time, const TimeShown& time_shown, bool seconds);

// The list in the format, UTF-8, every line ended by LF (CR LF for csv, as RFC 4180 has it).
// text: a heading, then a line each: ARRIVED (YYYY-MM-DD HH:MM), HOW, FILE, RECEIPT, NAME,
// STREET, CITY, STATE (where the reply goes), BBS, PHONE, MAILER, SOFTWARE, lined up, a long
// value cut to 24 columns and ended with "…"; a file that is not an application shows "not an
// application: " and why in place of its fields.
// tsv and csv: a heading of the column names (kColumnNames), then a line each, whole values.
// A file's name shows its control bytes as '?' in every format; a value shows the control
// characters the line editor types as their code page 437 glyphs (cp437::ToUtf8); in csv a
// value a spreadsheet would take as a formula (starting with '=', '+', '-' or '@') starts
// with an apostrophe.
std::string FormatList(const std::vector<ReceivedApplication>& entries, ListFormat format,
                       const TimeShown& time_shown = LocalTime);

// The tsv and csv columns, in order (a column added goes at the end, so that scripts reading
// them by position go on working).
inline constexpr std::string_view kColumnNames[] = {
    "arrived", "how",      "file",    "packet",  "name",    "bbs",    "city", "phone",
    "mailer",  "software", "address", "problem", "receipt", "street", "state"};

}  // namespace kelvor::applications
