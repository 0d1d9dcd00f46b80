#include "app/online/caller_environment.h"

#include <cstdlib>
#include <initializer_list>

namespace kelvor::online {

void DistrustCallerEnvironment() {
  for (const char* name : {"TERMINFO", "TERMINFO_DIRS"}) ::unsetenv(name);
}

}  // namespace kelvor::online
