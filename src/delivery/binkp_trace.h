#pragma once

#include <cstdint>
#include <string>

#include "delivery/binkp_frame.h"

// The session's frames in words, for the trace a user asks for (--send --verbose), so that
// where an exchange with another mailer goes wrong can be seen frame by frame.
namespace kelvor::delivery {

// binkp's name of a command, "M_NUL" to "M_SKIP"; "command 42" for a number binkp names none.
std::string CommandName(std::uint8_t command);

// A frame as a trace line shows it: a command by its name, then its argument made printable
// (at most kMostTracedArgument characters, "..." after a cut one); a data frame by its size
// ("data, 412 bytes").
std::string DescribedFrame(const Frame& frame);

inline constexpr std::size_t kMostTracedArgument = 200;

}  // namespace kelvor::delivery
