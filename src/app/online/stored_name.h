#pragma once

#include <string>
#include <string_view>

// The names applications are stored under in the intake folder.
namespace kelvor::online {

// A file name made from what a caller typed, as one the name checks accept in the intake
// folder: whatever could lead elsewhere, be refused or trip the coordinator's shell is
// replaced instead. In the base (the name before ".APP") separators, drive colons, dots,
// control characters and the other characters a name may not hold become "_", as do blanks,
// `$`, backquotes, parentheses, `;`, `&` and `|`, and a leading `-`; a device name of the PC
// (CON, NUL, LPT1, ...) gets a "_" before it, and an empty base is "NONAME". Code page 437 in
// and out.
std::string ConfinedFileName(std::string_view name);

// The name the n-th application of that name is stored under (n from 1): the name itself
// first, then "SMITH-2.APP", "SMITH-3.APP", ... so that it stays recognisable. host_name is
// a name as the file system stores it.
std::string NameVariant(std::string_view host_name, int n);

}  // namespace kelvor::online
