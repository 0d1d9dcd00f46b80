#pragma once

#include "app/form/applicant_record.h"
#include "console/console.h"

namespace kelvor::form {

// What the applicant chose at the confirmation.
enum class Confirmation { kWrite, kTypeAgain, kAbandon };

// Draws the framed form over the main screen (no clear), reads the twelve fields into the
// record one after the other, each starting with its text in starting_values (editable; empty
// as a rule), then asks for confirmation.
Confirmation RunEntryForm(console::Console& console, ApplicantRecord& record,
                          const ApplicantRecord& starting_values = {});

}  // namespace kelvor::form
