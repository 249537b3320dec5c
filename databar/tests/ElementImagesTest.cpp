// The main frame's element images in the running programs: made at start-up from the program's
// bitmap, drawn by the data bar's trees (a folder shows the images of its element type), by the
// "Add Tree Node" list, and handed to the drawing layer for the graph panes' tabs.

#include <gtest/gtest.h>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "drawing/IVisualClock.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgAddTreeNode.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;
namespace ctl = plat::ctl;

class ElementImagesTest : public DataBarFixture {};

TEST_F(ElementImagesTest, TheTreesTheFolderDialogAndTheGraphTabsDrawFromTheFramesImages) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();

  // Two 16-pixel images for every element type, and the overlays of shown and depended-on data.
  VMainFrame* main = app_->GetMainFrame();
  const plat::gfx::ImageList* images = main->GetElementImages();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->image_size(), (plat::Size{16, 16}));
  EXPECT_GE(images->count(), 2 * 58);
  EXPECT_EQ(VDrawingServices::Get().GetElementImages(), images);

  // The data tree shows them: a trial is closed image 2 and, selected, image 3.
  VDataTreeCtrl* tree = Bar()->GetCurrentTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(reinterpret_cast<const plat::gfx::ImageList*>(
                ui::send_message(tree->handle(), ctl::tvm::kGetImageList, ctl::tvsil::kNormal, 0)),
            images);
  const auto top = static_cast<VDataTreeCtrl::Item>(
      ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0));
  const VDataTreeCtrl::Item item = tree->FindItem(top, trial);
  ASSERT_NE(item, 0u);
  ctl::TreeItem record;
  record.mask = ctl::tvif::kImage | ctl::tvif::kSelectedImage;
  record.item = item;
  ui::send_message(tree->handle(), ctl::tvm::kGetItem, 0, reinterpret_cast<ui::LParam>(&record));
  EXPECT_EQ(record.image, 2);
  EXPECT_EQ(record.selected_image, 3);

  // The trees' trial marks and the value list's kinds of pane have state images: 15 of each,
  // 12 and 16 pixels wide.
  const auto* tree_states = reinterpret_cast<const plat::gfx::ImageList*>(
      ui::send_message(tree->handle(), ctl::tvm::kGetImageList, ctl::tvsil::kState, 0));
  ASSERT_NE(tree_states, nullptr);
  EXPECT_EQ(tree_states->count(), 15);
  EXPECT_EQ(tree_states->image_size().cx, 12);
  ASSERT_NE(Bar()->GetValueList(), nullptr);
  const auto* list_states = reinterpret_cast<const plat::gfx::ImageList*>(ui::send_message(
      Bar()->GetValueList()->handle(), ctl::lvm::kGetImageList, ctl::lvsil::kState, 0));
  ASSERT_NE(list_states, nullptr);
  EXPECT_EQ(list_states->count(), 15);
  EXPECT_EQ(list_states->image_size().cx, 16);

  // "Add Tree Node" draws each type's row with its image: rows are as high as the images.
  ASSERT_TRUE(ClickFolder(trial));
  prompts()
      .expect_dialog(VDlgAddTreeNode::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        const plat::Handle list = dialog.control(VDlgAddTreeNode::kTypeList);
        EXPECT_GT(ui::send_message(list, ctl::lb::kGetItemHeight, 0, 0), 16)
            << "taller than a line of text: an image with its margin";
        EXPECT_EQ(dialog.item_count(VDlgAddTreeNode::kTypeList), 55);
      })
      .cancel();
  Choose(VTreeDialogbar::kCmdAddTreeNode);
}

TEST_F(ElementImagesTest, TheViewersFrameHasThemToo) {
  StartViewer(std::string());
  ASSERT_NE(app_->GetMainFrame()->GetElementImages(), nullptr);
  EXPECT_EQ(VDrawingServices::Get().GetElementImages(), app_->GetMainFrame()->GetElementImages());
}

}  // namespace
}  // namespace databar::test
