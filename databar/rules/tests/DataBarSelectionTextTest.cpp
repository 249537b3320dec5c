/*
 * Checks what a selection puts into the value box and the expression box, and whether the
 * expression can be edited. One test runs a table of cell lists through ForCells, and the other
 * hands ForLink an id and a description.
 */
#include <gtest/gtest.h>

#include <vector>

#include "databar/rules/VDataBarSelectionText.h"
#include "platform/testkit/Fixture.h"

namespace {

using Cell = VDataBarSelectionText::SCell;

class SelectionTextTest : public plat::testkit::Fixture {};

TEST_F(SelectionTextTest, ForCells_PlacesValuesAndExpressions) {
  // The number goes in front of the value, so 40 gives "40: 12.5 deg", while -1 adds no prefix.
  const Cell left{"12.5 deg", 40, false, ""};
  const Cell right{"10.1 deg", 40, false, ""};
  const Cell plain{"3 m", -1, false, ""};
  const Cell expression{"7 m", -1, true, "a+b"};
  const Cell other_expression{"8 m", -1, true, "a-b"};
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    const char* value_box;
    const char* expression_box;
    bool editable;
  } cases[] = {
      {"two contexts: first above, second below",
       {left, right},
       "40: 12.5 deg",
       "40: 10.1 deg",
       false},
      {"one plain value", {plain}, "3 m", "", false},
      {"expression below, values above", {expression, plain}, "7 m    3 m", "a+b", true},
      {"value before an expression", {left, expression}, "40: 12.5 deg    7 m", "a+b", true},
      {"two different expressions",
       {expression, other_expression},
       "7 m    8 m",
       "<MULTIPLE>",
       false},
      {"the same expression twice", {expression, expression}, "7 m    7 m", "a+b", true},
      {"no cells", {}, "", "", false},
  };
  for (const Case& c : cases) {
    // Two different expressions give "<MULTIPLE>" and no editing, but the same one twice counts as
    // one and stays editable.
    const VDataBarSelectionText text = VDataBarSelectionText::ForCells(c.cells);
    EXPECT_EQ(text.value_box, c.value_box) << c.what;
    EXPECT_EQ(text.expression_box, c.expression_box) << c.what;
    EXPECT_EQ(text.expression_editable, c.editable) << c.what;
  }
  // The table has no column for the count, so it is checked here.
  EXPECT_EQ(VDataBarSelectionText::ForCells({expression, other_expression}).expression_count, 2);
}

TEST_F(SelectionTextTest, ForLink_ShowsIdAndDescriptionOnOneLine) {
  // The line break must become one space, and "%s" must come through as plain text.
  const VDataBarSelectionText text = VDataBarSelectionText::ForLink(17, "Gait\r\nsummary %s");
  EXPECT_EQ(text.expression_box, "Hyperlink ID: 17");
  EXPECT_EQ(text.value_box, "Info: Gait summary %s");
  EXPECT_FALSE(text.expression_editable);
}

}  // namespace
