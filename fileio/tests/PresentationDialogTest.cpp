// The presentation dialog: its buttons follow the selection and the line being moved; Move and
// Insert reorder, Delete removes, Start closes as OK with the start flag.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/VDlgPresentation.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/Fixture.h"
#include "resources/TextViewResources.h"

namespace {

namespace ids = resources::ids;
using plat::dlg::DialogDriver;
using PresentationDialogTest = plat::testkit::Fixture;

std::vector<uint32_t> Order(const VDlgPresentation& dialog) {
  std::vector<uint32_t> ids;
  for (const VDlgPresentation::SItem& item : dialog.GetItems()) ids.push_back(item.id);
  return ids;
}

TEST_F(PresentationDialogTest, AnEmptyPresentationOffersNoButtonButCancel) {
  VDlgPresentation dialog;
  prompts().expect_dialog(ids::kDialogPresentation).drive([](DialogDriver& d) {
    for (int32_t button : {ids::kPresentationStart, ids::kPresentationMove,
                           ids::kPresentationDelete, ids::kPresentationInsert}) {
      EXPECT_FALSE(d.is_enabled(button)) << button;
    }
    d.click(plat::dlg::kIdCancel);
  });
  EXPECT_EQ(dialog.do_modal(), plat::dlg::kIdCancel);
  EXPECT_FALSE(dialog.m_start);
}

TEST_F(PresentationDialogTest, MovingInsertingAndDeletingReorderTheItems) {
  VDlgPresentation dialog;
  dialog.AddItem(0, "Knee");
  dialog.AddItem(1, "Hip");
  dialog.AddItem(2, "Ankle");
  dialog.m_current = 1;
  prompts().expect_dialog(ids::kDialogPresentation).drive([](DialogDriver& d) {
    EXPECT_EQ(d.selection(ids::kPresentationList), 1);
    EXPECT_FALSE(d.is_enabled(ids::kPresentationInsert));
    // Inserting the moving line before itself changes nothing and keeps it moving.
    d.click(ids::kPresentationMove);
    EXPECT_EQ(d.text(ids::kPresentationMoving), "Hip");
    d.click(ids::kPresentationInsert);
    EXPECT_EQ(d.text(ids::kPresentationMoving), "Hip");
    // Before "Ankle".
    EXPECT_TRUE(d.select(ids::kPresentationList, 2));
    d.click(ids::kPresentationMove);
    EXPECT_TRUE(d.select(ids::kPresentationList, 0));
    d.click(ids::kPresentationInsert);
    EXPECT_EQ(d.text(ids::kPresentationMoving), "");
    EXPECT_FALSE(d.is_enabled(ids::kPresentationInsert));
    // Deleting the line being moved ends the move.
    EXPECT_TRUE(d.select(ids::kPresentationList, 2));
    d.click(ids::kPresentationMove);
    d.click(ids::kPresentationDelete);
    EXPECT_EQ(d.text(ids::kPresentationMoving), "");
    EXPECT_EQ(d.item_count(ids::kPresentationList), 2);
    d.click(plat::dlg::kIdOk);
  });
  EXPECT_EQ(dialog.do_modal(), plat::dlg::kIdOk);
  EXPECT_EQ(Order(dialog), (std::vector<uint32_t>{2, 0}));
  EXPECT_FALSE(dialog.m_start);
}

}  // namespace
