#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/form/applicant_record.h"

namespace kelvor::send {

// An application file as the program writes it, read back: its lines and the record.
struct CheckedApplication {
  std::vector<std::string> lines;  // the lines, code page 437, without their line ends
  form::ApplicantRecord record;
};

// Why a file is not an application file of this program.
class NotAnApplication : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMostApplicationBytes = std::size_t{64} * 1024;

// Checks the bytes are an application file as the program writes it (form/application_lines.h):
// 21 lines, each ended with CR LF and nothing after the last; code page 437 text without
// control characters but the ones the line editor types (console::IsTypedControl); the fixed lines
// and the twelve labels where the program writes them, and the title naming the applicant of the
// name lines. The program's own files always pass, whatever bytes their values hold. Throws
// NotAnApplication with the reason; for a file that fails and is UTF-8 text, the reason says so
// first (an editor re-saved it).
CheckedApplication CheckApplicationFile(std::string_view bytes);

// The name the application goes by when sent, as the file system stores it (UTF-8): the name
// the program gives the file (the last name's first 8 characters and ".APP", its letters in
// upper case), so that the node stores the name the user's disk has. A last name the name
// checks refuse gives its letters and digits, '-' and '_', anything else made '_'.
std::string SentApplicationName(const form::ApplicantRecord& record);

}  // namespace kelvor::send
