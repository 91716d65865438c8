/*
 * Checks that the constructor's second and third arguments land in g and b, and that a default
 * colour equals all zeros.
 */
#include "core/color.h"

#include <gtest/gtest.h>

namespace FW51 {
namespace {

TEST(ColorTest, Fields) {
  const TColor white(1, 1, 1, 1);
  EXPECT_EQ(white.r, 1);
  EXPECT_EQ(white.a, 1);
  const TColor c(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(c.g, 0.2f);
  EXPECT_EQ(c.b, 0.3f);
  EXPECT_EQ(TColor(), TColor(0, 0, 0, 0));
}

}  // namespace
}  // namespace FW51
