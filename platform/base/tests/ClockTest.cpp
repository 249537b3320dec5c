/*
 * Checks the 32-bit wrap, the swap of the current clock and that the system clock does not run
 * backwards.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"

namespace plat {
namespace {

TEST(ManualClock, TickCountWrapsAt32BitsAndDifferencesStayRight) {
  // Starts 256 ms before the wrap, so advancing by 512 ends at 256, which is 0x100.
  ManualClock c(0xFFFFFF00u);
  const uint32_t before = c.tick_count();
  c.advance(512);
  EXPECT_EQ(c.tick_count(), 0x00000100u);
  EXPECT_EQ(static_cast<uint32_t>(c.tick_count() - before), 512u);
}

TEST(ManualClock, ScopedClockInstallsAndRestores) {
  const Clock* system = &clock();
  {
    ManualClock manual(42);
    // Declared after the manual clock, so it restores the old clock before that one is destroyed.
    ScopedClock scope(manual);
    EXPECT_EQ(tick_count(), 42u);
    manual.advance(8);
    EXPECT_EQ(tick_count(), 50u);
  }
  EXPECT_EQ(&clock(), system);
}

TEST(SystemClock, NeverGoesBack) {
  SystemClock c;
  const uint64_t a = c.now_ms();
  const uint64_t b = c.now_ms();
  EXPECT_LE(a, b);
}

}  // namespace
}  // namespace plat
