#pragma once

#include <string>

#include "app/applications/application_listing.h"
#include "app/applications/received_application.h"

// One received application whole, as `--show` writes it for a person to read.
namespace kelvor::applications {

// UTF-8, every line ended by LF: the stored file on a line of its own, then, indented and
// labelled, when and how it came (with binkp the netmail's sender and the packet that held
// it), its receipt code and the twelve fields in the form's order, each value as typed (the control characters
// the line editor types as their code page 437 glyphs); for a file that is not an
// application, "not an application: " and why in place of the fields. The file's name shows
// its control bytes as '?', as in the list.
std::string ShownApplication(const ReceivedApplication& entry,
                             const TimeShown& time_shown = LocalTime);

}  // namespace kelvor::applications
