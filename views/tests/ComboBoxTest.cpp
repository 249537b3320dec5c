#include <gtest/gtest.h>

#include "platform/testkit/Fixture.h"
#include "resources/ProgramResources.h"
#include "views/VComboBox.h"
#include "views/VDlgPropertyTrace.h"

namespace {

class ComboBoxTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    resources::install_program_resources();
  }
};

TEST_F(ComboBoxTest, GetItem_OutsideTheListGivesTheLastAndAnEmptyListGivesAnEmptyItem) {
  VComboBox empty;
  for (int32_t index : {-1, 0, 5}) {
    EXPECT_EQ(empty.GetItem(index).text, "") << index;
    EXPECT_EQ(empty.GetItem(index).value, 0u) << index;
  }
  VComboBox styles = VComboBox::PenStyleList();
  ASSERT_EQ(styles.GetCount(), 5);
  EXPECT_EQ(styles.GetItem(-1).text, "Dash - dot - dot");
  EXPECT_EQ(styles.GetItem(99).value, 4u);
  EXPECT_EQ(styles.GetItem(2).text, "Dotted");
}

TEST_F(ComboBoxTest, ColourList_ACurrentColourOutsideTheFixedOnesShowsAsCurrentColor) {
  VComboBox colours = VComboBox::ColourList(0x123456);
  ASSERT_EQ(colours.GetCount(), 14);
  EXPECT_EQ(colours.GetItem(0).text, "black");
  EXPECT_EQ(colours.GetItem(3).value, 0xFF0000u);
  EXPECT_EQ(colours.GetItem(colours.FindValue(0x123456)).text, "current color");
  // Two items of one value: the first is chosen.
  VComboBox list;
  list.AddItem("one", 7);
  list.AddItem("two", 7);
  list.SetCurrent({"other", 7});
  EXPECT_EQ(list.SelectCurrent(), 0);
  // A current value in no item is added as the last item.
  list.SetCurrent({"new", 9});
  EXPECT_EQ(list.SelectCurrent(), 2);
  EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(ComboBoxTest, TraceAppearance_OffersTheListsAndHandsBackTheChoice) {
  VDlgPropertyTrace dialog;
  dialog.colour = 0x0000FF;
  dialog.pen_style = 7;  // outside the styles: shown as "Solid"
  prompts().expect_dialog(151).set_field("1025", "Dash - dot").answer(plat::prompt::kDialogOk);
  ASSERT_EQ(dialog.DoModal(), plat::prompt::kDialogOk);
  EXPECT_EQ(dialog.colour, 0x0000FFu);
  EXPECT_TRUE(dialog.colour_untouched);
  EXPECT_EQ(dialog.pen_style, 3);
  // A style left as shown comes back as "Solid", 0.
  dialog.pen_style = 9;
  prompts().expect_dialog(151).answer(plat::prompt::kDialogOk);
  dialog.DoModal();
  EXPECT_EQ(dialog.pen_style, 0);
}

}  // namespace
