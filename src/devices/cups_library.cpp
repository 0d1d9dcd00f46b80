#include "devices/cups_library.h"

#include <dlfcn.h>

#include <bit>

namespace kelvor::devices {
namespace {

std::string LoaderError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}

// The symbol's address as the function type the table has for it.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  void* address = dlsym(library, name);
  if (address == nullptr) return false;
  function = std::bit_cast<Function>(address);
  return true;
}

}  // namespace

CupsLibraryLoad LoadCupsLibrary(const std::string& name) {
  CupsLibraryLoad load;
  dlerror();
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    load.failure = LoaderError();
    return load;
  }
  CupsLibrary functions;
#define KELVOR_CUPS_FIND(function)                     \
  if (!Find(library, #function, functions.function)) { \
    load.failure = LoaderError();                      \
    return load;                                       \
  }
  KELVOR_CUPS_FUNCTIONS(KELVOR_CUPS_FIND)
#undef KELVOR_CUPS_FIND
  load.library = functions;
  return load;
}

}  // namespace kelvor::devices
