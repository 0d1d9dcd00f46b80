#include "goal_rows.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kelvor::bench {

void RecordGoal(const std::string& figure, const std::string& kelvor, const std::string& reference,
                const std::string& goal, std::optional<bool> met) {
  const char* path = std::getenv("KELVOR_BENCH_GOALS");
  if (path == nullptr || *path == '\0') return;
  std::ofstream table(path, std::ios::app);
  table << "| " << figure << " | " << kelvor << " | " << reference << " | " << goal << " | "
        << (met ? (*met ? "met" : "MISSED") : "-") << " |\n";
  if (!table) throw std::runtime_error(std::string("cannot write to ") + path);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace kelvor::bench
