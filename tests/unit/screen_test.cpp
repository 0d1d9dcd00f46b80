#include "console/screen.h"

#include <gtest/gtest.h>

namespace kelvor::console {
namespace {

TEST(ScreenTest, Placeholder) {
  Screen screen;
  EXPECT_EQ(screen.Row(), 1);
}

}  // namespace
}  // namespace kelvor::console
