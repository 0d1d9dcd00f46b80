#pragma once

#include <string>
#include <string_view>

namespace kelvor::form {

// The receipt code of an application file: a reference the applicant can quote, made from the
// file's bytes alone, so that whoever holds the file (the intake folder, a copy, the netmail
// that carried it) finds the same code, and it says nothing of any other application. Eight
// characters of Crockford's base 32 (no I, L, O or U), in two groups: "7KQ3-9XMA".
std::string ReceiptCode(std::string_view file_bytes);

}  // namespace kelvor::form
