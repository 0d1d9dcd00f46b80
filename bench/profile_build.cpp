// Time to build the program for a network of 5000 echoes after its .NA file changed: the
// profile compiler, the compile of the source it writes, and the link.
//
// Builds the program once so that everything else it needs is up to date, marks the .NA
// file changed, and times the second build. Goal: under 10 seconds (a row of the table of
// goals).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "goal_rows.h"

namespace {

constexpr double kGoalSeconds = 10.0;

bool BuildTheProgram() {
  const std::string command = std::string("cmake --build '") + KELVOR_BENCH_BUILD_DIR +
                              "' --target kelvor_5000_echoes >/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main() {
  if (!BuildTheProgram()) {
    std::fprintf(stderr, "the program for 5000 echoes does not build\n");
    return 1;
  }
  std::filesystem::last_write_time(KELVOR_BIG_AREA_LIST,
                                   std::filesystem::file_time_type::clock::now());
  const auto start = std::chrono::steady_clock::now();
  const bool built = BuildTheProgram();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!built) {
    std::fprintf(stderr, "the program for 5000 echoes does not build again\n");
    return 1;
  }
  std::printf(
      "A changed list of 5000 echoes: the program built again in %.1f s (goal under %.0f s)\n",
      took.count(), kGoalSeconds);
  kelvor::bench::RecordGoal(
      "build after a changed list of 5000 echoes", kelvor::bench::Fixed(took.count(), 1) + " s",
      "-", "under " + kelvor::bench::Fixed(kGoalSeconds, 0) + " s", took.count() < kGoalSeconds);
  return 0;
}
