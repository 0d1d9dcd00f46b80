#pragma once

#include "app/form/applicant_record.h"
#include "console/console.h"

namespace kelvor::form {

// What the applicant chose at the confirmation.
enum class Confirmation { kWrite, kTypeAgain, kAbandon };

// Draws the framed form over the main screen (no clear), reads the twelve fields into the
// record one after the other, then asks for confirmation.
Confirmation RunEntryForm(console::Console& console, ApplicantRecord& record);

}  // namespace kelvor::form
