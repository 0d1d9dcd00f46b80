#pragma once

// Only the types and declarations: the functions themselves are found at run time.
#include <cups/cups.h>

#include <optional>
#include <string>

namespace kelvor::devices {

// The CUPS client library as the package depends on it.
inline constexpr char kCupsLibraryName[] = "libcups.so.2";

// The libcups functions the printer calls, each of the type the library declares.
// clang-format off
#define KELVOR_CUPS_FUNCTIONS(X) \
  X(cupsCancelDestJob) \
  X(cupsCopyDestInfo) \
  X(cupsCreateDestJob) \
  X(cupsDoRequest) \
  X(cupsEncryption) \
  X(cupsFinishDestDocument) \
  X(cupsFreeDestInfo) \
  X(cupsFreeDests) \
  X(cupsGetNamedDest) \
  X(cupsGetOption) \
  X(cupsLastError) \
  X(cupsLastErrorString) \
  X(cupsServer) \
  X(cupsStartDestDocument) \
  X(cupsWriteRequestData) \
  X(httpAssembleURIf) \
  X(httpClose) \
  X(httpConnect2) \
  X(httpError) \
  X(httpFlushWrite) \
  X(httpGetActivity) \
  X(httpGetFd) \
  X(httpSetTimeout) \
  X(ippAddString) \
  X(ippAddStrings) \
  X(ippDelete) \
  X(ippFindAttribute) \
  X(ippGetCount) \
  X(ippGetInteger) \
  X(ippGetStatusCode) \
  X(ippGetString) \
  X(ippNewRequest) \
  X(ippPort)
// clang-format on

// libcups loaded into the process, as a table of its functions. Most runs never print, so the
// library and the two dozen it brings are loaded only when the first line is printed.
struct CupsLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a declarator's name takes no parentheses.
#define KELVOR_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  KELVOR_CUPS_FUNCTIONS(KELVOR_CUPS_MEMBER)
#undef KELVOR_CUPS_MEMBER
};

// The library, or why it cannot be had.
struct CupsLibraryLoad {
  std::optional<CupsLibrary> library;
  std::string failure;  // the loader's own words: the file, or the function, it did not find
};

// Loads the library of that name (a soname, searched for as the dynamic linker does) and finds
// every function of the table in it. A loaded library stays for the rest of the process: its
// threads' data and exit handlers may point into it.
CupsLibraryLoad LoadCupsLibrary(const std::string& name);

}  // namespace kelvor::devices
