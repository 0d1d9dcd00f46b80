#include "devices/cups_printer_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/error_number.h"

namespace kelvor::devices {
namespace {

using test_support::NumberOf;

constexpr int kIdle = 3;
constexpr int kProcessing = 4;
constexpr int kStopped = 5;

struct StateCase {
  int state;
  std::vector<std::string> reasons;
  int error;
};

TEST(CupsPrinterState, MapsStateAndReasonsToTheLinesError) {
  const StateCase cases[] = {
      {kIdle, {"none"}, 0},
      {kProcessing, {"none"}, 0},
      {kIdle, {}, 0},
      // Warnings and reports do not stop a line, paper ones included.
      {kIdle, {"toner-low-warning", "media-low-report", "media-empty-warning"}, 0},
      {kProcessing, {"connecting-to-device", "cups-waiting-for-job-completed"}, 0},
      // Out of paper.
      {kStopped, {"media-empty-error", "paused"}, 27},
      {kStopped, {"paused", "media-needed-warning"}, 27},
      {kStopped, {"media-empty-report"}, 27},
      {kProcessing, {"media-needed-error"}, 27},
      {kIdle, {"media-empty"}, 27},
      // Device faults.
      {kStopped, {"paused"}, 25},
      {kStopped, {"none"}, 25},
      {kStopped, {"toner-low-warning"}, 25},
      {kIdle, {"offline-report"}, 25},
      {kProcessing, {"offline"}, 25},
      {kIdle, {"door-open-error"}, 25},
      {kProcessing, {"toner-low-report", "cover-open-error"}, 25},
      // A reason that merely mentions media is not out of paper.
      {kIdle, {"media-jam-error"}, 25},
  };
  for (const StateCase& c : cases) {
    std::string reasons;
    for (const std::string& reason : c.reasons) reasons += reason + " ";
    EXPECT_EQ(NumberOf(ErrorForPrinterState(c.state, c.reasons)), c.error)
        << "printer-state " << c.state << ", reasons " << reasons;
  }
}

}  // namespace
}  // namespace kelvor::devices
