/*
 * Checks the combo box's item lists, first on boxes made in memory and then through the trace
 * property dialog that shows them. The dialog tests queue scripted answers with prompts() before
 * they call DoModal(). The drive callback runs while the dialog is open, so what it sees is copied
 * into locals and compared once DoModal() has returned. A dialog object keeps its values from one
 * DoModal() to the next, so each later step starts from what the earlier one left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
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
  // An index below the list gives the last item, not the nearest one: of five items, -1 and 99
  // both end at index 4.
  EXPECT_EQ(styles.GetItem(-1).text, "Dash - dot - dot");
  EXPECT_EQ(styles.GetItem(99).value, 4u);
  EXPECT_EQ(styles.GetItem(2).text, "Dotted");
}

TEST_F(ComboBoxTest, ColourList_ACurrentColourOutsideTheFixedOnesShowsAsCurrentColor) {
  VComboBox colours = VComboBox::ColourList(0x123456);
  ASSERT_EQ(colours.GetCount(), 14);
  EXPECT_EQ(colours.GetItem(0).text, "black");
  // Blue is the high byte and red the low one, so 0xFF0000 is blue and 0x0000FF is red.
  EXPECT_EQ(colours.GetItem(3).value, 0xFF0000u);
  EXPECT_EQ(colours.GetItem(colours.FindValue(0x123456)).text, "current color");
  // Two items of one value: the first is chosen.
  VComboBox list;
  list.AddItem("one", 7);
  list.AddItem("two", 7);
  // The match goes by value: "other" is no item's text, yet 7 finds "one" at index 0 and nothing
  // is added.
  list.SetCurrent({"other", 7});
  EXPECT_EQ(list.SelectCurrent(), 0);
  // A current value in no item is added as the last item.
  list.SetCurrent({"new", 9});
  EXPECT_EQ(list.SelectCurrent(), 2);
  EXPECT_EQ(list.GetCount(), 3);
}

// How many pixels of the control's picture, as the dialog shows it, have the colour.
int CountPixels(plat::Handle control, plat::Color colour) {
  // Pending painting is done through the parent first, so that the picture counted shows the
  // control's latest state.
  plat::ui::update_window(plat::ui::parent_of(control));
  const std::shared_ptr<plat::gfx::Bitmap> picture = plat::ui::compose_window(control);
  int count = 0;
  // Without a picture the count stays 0, which fails the callers' lower bounds instead of reading
  // through a null pointer.
  for (int32_t y = 0; picture && y < picture->height(); ++y) {
    for (int32_t x = 0; x < picture->width(); ++x) count += picture->pixel(x, y) == colour;
  }
  return count;
}

TEST_F(ComboBoxTest, TraceAppearance_ShowsThePickersAndHandsBackTheChoice) {
  using D = VDlgPropertyTrace;
  VDlgPropertyTrace dialog;
  dialog.colour = 0x0000FF;
  dialog.pen_style = 7;  // outside the styles: shown as "Solid"
  std::vector<int32_t> shown;
  int red_pixels = 0;
  prompts()
      .expect_dialog(D::kTemplateId)
      .drive([&](plat::dlg::DialogDriver& d) {
        // Each list gives its item count and then its selection; the two enabled flags come last.
        shown = {d.item_count(D::kColourList),         d.selection(D::kColourList),
                 d.item_count(D::kPenStyleList),       d.selection(D::kPenStyleList),
                 d.item_count(D::kSchemeList),         d.selection(D::kSchemeList),
                 d.is_enabled(D::kSchemeList) ? 1 : 0, d.is_enabled(D::kColourList) ? 1 : 0};
        // The colour picker draws its current item's swatch in the dialog.
        red_pixels = CountPixels(d.control(D::kColourList), 0x0000FF);
        EXPECT_TRUE(d.select_text(D::kPenStyleList, "Dash - dot"));
        EXPECT_TRUE(d.set_check(D::kMatchContextCheck, true));
        EXPECT_TRUE(d.set_text(D::kContextEdit, "Left"));
      })
      .answer(plat::dlg::kIdOk);
  ASSERT_EQ(dialog.DoModal(), plat::dlg::kIdOk);
  // 14 colours with red at index 1, 5 pen styles at index 0 in place of the 7, and one scheme
  // entry at index 0 in a disabled list; the colour list is enabled.
  EXPECT_EQ(shown, (std::vector<int32_t>{14, 1, 5, 0, 1, 0, 0, 1}));
  EXPECT_GT(red_pixels, 20);
  EXPECT_EQ(dialog.colour, 0x0000FFu);
  EXPECT_TRUE(dialog.colour_untouched);
  // "Dash - dot" also begins "Dash - dot - dot", whose value is 4, so 3 shows that the whole text
  // was matched.
  EXPECT_EQ(dialog.pen_style, 3);
  EXPECT_TRUE(dialog.match_context);
  EXPECT_FALSE(dialog.match_folder);
  EXPECT_EQ(dialog.context_text, "Left");
  EXPECT_EQ(dialog.scheme_name, "");

  // A colour picked from the list opens it: the colour is touched.
  prompts().expect_dialog(D::kTemplateId).set_field("1024", "dark green").answer(plat::dlg::kIdOk);
  ASSERT_EQ(dialog.DoModal(), plat::dlg::kIdOk);
  EXPECT_EQ(dialog.colour, 0x008000u);
  EXPECT_FALSE(dialog.colour_untouched);
  // Cancel hands back nothing.
  prompts().expect_dialog(D::kTemplateId).set_field("1024", "red").cancel();
  EXPECT_EQ(dialog.DoModal(), plat::dlg::kIdCancel);
  EXPECT_EQ(dialog.colour, 0x008000u);
}

TEST_F(ComboBoxTest, TraceAppearance_ThePaletteColourBecomesCurrentColor) {
  using D = VDlgPropertyTrace;
  VDlgPropertyTrace dialog;
  dialog.colour = 0x00FF00;
  int picked_pixels = 0;
  std::string shown;
  // Cancelling the palette changes nothing; a colour chosen there shows as "current color".
  prompts()
      .expect_dialog(D::kTemplateId)
      .drive([](plat::dlg::DialogDriver& d) { EXPECT_TRUE(d.click(D::kPaletteButton)); })
      .answer(plat::dlg::kIdOk);
  // The button's click opens the colour chooser from inside the running dialog, so its answer too
  // must be queued before DoModal().
  prompts().expect_color().cancel();
  ASSERT_EQ(dialog.DoModal(), plat::dlg::kIdOk);
  EXPECT_EQ(dialog.colour, 0x00FF00u);
  EXPECT_TRUE(dialog.colour_untouched);

  prompts()
      .expect_dialog(D::kTemplateId)
      .drive([&](plat::dlg::DialogDriver& d) {
        EXPECT_TRUE(d.click(D::kPaletteButton));
        // Read straight after the click: the chosen colour must be in the picker while the dialog
        // is still open, not just after OK.
        shown = d.text(D::kColourList);
        picked_pixels = CountPixels(d.control(D::kColourList), 0x123456);
      })
      .answer(plat::dlg::kIdOk);
  prompts().expect_color().pick_color(0x123456);
  ASSERT_EQ(dialog.DoModal(), plat::dlg::kIdOk);
  EXPECT_EQ(shown, "current color");
  EXPECT_GT(picked_pixels, 20);
  EXPECT_EQ(dialog.colour, 0x123456u);
  EXPECT_FALSE(dialog.colour_untouched);
}

}  // namespace
