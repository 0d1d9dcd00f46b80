#pragma once

#include <string>
#include <string_view>

// File names as binkp carries them in M_FILE, M_GOT, M_GET and M_SKIP: a name must not hold
// a blank, and only letters, digits and a few safe characters go as they are; every other
// byte goes as "\x" and two hexadecimal digits, the backslash always.
namespace kelvor::ftn {

// The name as sent: the bytes of `name` (as the file system stores it, UTF-8 on this side),
// each one outside A-Z, a-z, 0-9 and "!#$%&()+-.=@_" escaped ("VAN DER .APP" goes as
// "VAN\x20DER\x20.APP", "MÜLLER-L.APP" as "M\xc3\x9cLLER-L.APP"). A receiver that decodes
// the escapes stores the very bytes of the name.
std::string WireFileName(std::string_view name);

// A name from the other side with its escapes decoded: "\xHH" in either case, and the older
// form "\HH" that some mailers send. A backslash that starts neither stays as it is.
std::string DecodedWireFileName(std::string_view wire);

}  // namespace kelvor::ftn
