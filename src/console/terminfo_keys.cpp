#include "console/terminfo_keys.h"

namespace kelvor::console {

std::vector<std::pair<std::string, std::string>> TerminfoKeys() { return {}; }

}  // namespace kelvor::console
