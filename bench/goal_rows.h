#pragma once

#include <optional>
#include <string>

namespace kelvor::bench {

// A row of the table of figures and goals that `make bench` prints at its end, appended to
// the file KELVOR_BENCH_GOALS names (nothing when it is unset). met: whether the goal is met;
// nullopt for a figure without a goal.
void RecordGoal(const std::string& figure, const std::string& kelvor, const std::string& reference,
                const std::string& goal, std::optional<bool> met);

// A number with the given decimals, as the rows show it.
std::string Fixed(double value, int decimals);

}  // namespace kelvor::bench
