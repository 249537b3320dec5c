/*
 * Checks that hints carrying a value or ranges keep their own copy with unit and status, so later
 * changes to the source do not reach readers of the hint.
 */
#include <gtest/gtest.h>

#include "datamodel/VHintDouble.h"
#include "datamodel/VHintRange.h"
#include "datamodel/VHintRanges.h"
#include "datamodel/tests/ValueTestSupport.h"

namespace {

class HintTest : public valuetest::ValueTest {};

TEST_F(HintTest, ValueHintsCarryCopiesWithUnitAndStatus) {
  VDouble speed(2.5, U("km/h"));
  const VHintDouble hint(speed, nullptr);
  // Changed after construction on purpose: the hint must still read 2.5.
  speed.SetValue(9);
  EXPECT_DOUBLE_EQ(hint.GetValue().GetValue(), 2.5);
  EXPECT_EQ(hint.GetValue().GetUnit(), U("km/h"));
  EXPECT_TRUE(hint.GetValue().IsSet());

  const VRange range(1, 2, U("s"));
  const VHintRange range_hint(range, nullptr);
  EXPECT_EQ(range_hint.GetRange().GetUnit(), U("s"));
  EXPECT_TRUE(range_hint.GetRange().IsSet());

  const VHintRanges ranges(range, VRange(), nullptr);
  EXPECT_TRUE(ranges.GetFirstRange().IsSet());
  EXPECT_FALSE(ranges.GetSecondRange().IsSet());
}

}  // namespace
