#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "app/form/applicant_record.h"

// The application file's 21 lines, each ended with CR LF: what the writer writes and what
// the sending check (and anyone else who reads the file back) expects, from one table.
namespace kelvor::form {

enum class LineKind {
  kTitle,        // the network's name, kTitleWords, the first name, a blank, the last name
  kNetworkText,  // the text with the network's tokens expanded: another network's build of
                 // the program words it its own way, so a reader does not hold it to this one
  kFixed,        // exactly the text
  kField,        // the field's 16-character file label, then its value as typed
};

struct ApplicationLine {
  LineKind kind = LineKind::kFixed;
  std::string_view text;  // kNetworkText, kFixed: the line; kField: the label; kTitle: empty
  Field field = Field::kFirstName;  // kField
};

inline constexpr std::string_view kTitleNetwork = "<YOURNET>";
inline constexpr std::string_view kTitleWords = " Application for ";
inline constexpr std::string_view kRule = "_______________________________________________________";
static_assert(kRule.size() == 55);

inline constexpr std::size_t kApplicationLineCount = 9 + kFieldCount;

inline constexpr std::array<ApplicationLine, kApplicationLineCount> kApplicationLines = [] {
  std::array<ApplicationLine, kApplicationLineCount> lines{{
      {LineKind::kTitle, ""},
      {LineKind::kNetworkText, "Please send this application to <Echo Coord.> at"},
      {LineKind::kNetworkText, "<Your NEC's BBS>. FidoNET number <NECs Node Number>,"},
      {LineKind::kNetworkText, "or upload it to the BBS at <NECs BBS Phone Number>."},
      {LineKind::kFixed, ""},
      {LineKind::kFixed, " "},
      {LineKind::kFixed, kRule},
      {LineKind::kFixed, " "},
  }};
  std::size_t at = 8;
  for (const FieldLayout& layout : kFieldLayouts) {
    lines[at++] = {LineKind::kField, layout.file_label, layout.field};
  }
  lines[at] = {LineKind::kFixed, ""};
  return lines;
}();

}  // namespace kelvor::form
