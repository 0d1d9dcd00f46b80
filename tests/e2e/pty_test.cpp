#include <gtest/gtest.h>

TEST(PtyTest, Placeholder) { SUCCEED(); }
