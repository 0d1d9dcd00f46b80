#pragma once

#include "app/form/applicant_record.h"
#include "console/console.h"
#include "network/network_settings.h"

namespace kelvor::form {

// Writes the record as the application file in the current directory, through output
// channel 1; failures raise their errors as the channel's operations do.
void WriteApplicationFile(console::Console& console, const ApplicantRecord& record,
                          const network::NetworkSettings& settings);

}  // namespace kelvor::form
