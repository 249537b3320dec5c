// The commands of the data bar's Links and Slides lists in the running authoring program: a link
// is located in the report's text pane, switched between setting the time or not, copied to the
// main frame's link clipboard, and slides are deleted after the question.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TabControl.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/OfficeExportResources.h"
#include "resources/TextLinkResources.h"
#include "resources/ViewDialogs.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/SlidePasteStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VViewText.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;
namespace ids = resources::ids;

constexpr int32_t kLinksTab = 1;
constexpr int32_t kSlidesTab = 2;

class LinkListCommandsTest : public DataBarFixture {
 protected:
  // Types the text into the report's text pane and places a whole-layout link named `name` at
  // its end.
  VHyperlink* PlaceLink(VValdrinViewerDoc& report, const std::string& before,
                        const std::string& name) {
    CRichEditCtrl2& control = *report.GetTextView()->GetRichEditCtrl2();
    ShowUpwards(control.handle());
    Input().click(control.handle(), {4, 4});
    Input().chord(ui::vk::kControl, ui::vk::kEnd);
    Input().type(before);
    prompts()
        .expect_dialog(ids::kDialogNewHyperlink)
        .set_field(std::to_string(ids::kNewHyperlinkTextControl), name)
        .answer(plat::prompt::kDialogOk);
    auto link = std::make_unique<VHyperlinkPanedWnd>(&report, false, false, false);
    EXPECT_TRUE(link->CheckName(std::string()));
    EXPECT_TRUE(link->IsAdopted());
    return link.release();
  }
  // A point of the text control that lands on the character at the position.
  static plat::Point PointAt(CRichEditCtrl2& control, int32_t position) {
    const plat::Rect area = ui::client_rect(control.handle());
    for (int32_t y = 1; y < area.bottom; y += 2) {
      for (int32_t x = 1; x < area.right; ++x) {
        plat::Point p{x, y};
        if (control.send(plat::richtext::em::kCharFromPos, 0, reinterpret_cast<ui::LParam>(&p)) ==
            position)
          return p;
      }
    }
    ADD_FAILURE() << "no point of the text pane lands at " << position;
    return {};
  }
  // Clicks the bar's tab and the list's row, which takes the keyboard.
  void SelectListRow(int32_t tab, int32_t row) {
    VTreeDialogbar* bar = Bar();
    const plat::Handle tabs = ui::child_by_id(bar->handle(), VTreeDialogbar::kTabControlId);
    ASSERT_NE(tabs, plat::kNullHandle);
    ShowUpwards(tabs);
    ui::pump_pending();
    plat::Rect tab_rect{};
    ui::send_message(tabs, plat::ctl::tcm::kGetItemRect, static_cast<ui::WParam>(tab),
                     reinterpret_cast<ui::LParam>(&tab_rect));
    ASSERT_FALSE(tab_rect.is_empty()) << "tab " << tab;
    Input().click(tabs, tab_rect.center());
    ui::pump_pending();
    const plat::Handle list = bar->GetValueList()->handle();
    ShowUpwards(list);
    plat::Rect row_rect{};
    ui::send_message(list, plat::ctl::lvm::kGetItemRect, static_cast<ui::WParam>(row),
                     reinterpret_cast<ui::LParam>(&row_rect));
    ASSERT_FALSE(row_rect.is_empty()) << "row " << row;
    Input().click(list, {row_rect.left + 4, row_rect.center().y});
    ui::pump_pending();
    EXPECT_EQ(ui::focus_window(), bar->GetValueList()->handle());
    EXPECT_TRUE(bar->GetValueList()->IsItemSelected(row));
  }
};

TEST_F(LinkListCommandsTest, ALinkOfTheListIsLocatedSwitchedAndCopied) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->NewTextData(true), nullptr);
  ASSERT_NE(report->GetTextView(), nullptr);
  VHyperlink* link = PlaceLink(*report, "Stance: ", "knee");
  CRichEditCtrl2& control = *report->GetTextView()->GetRichEditCtrl2();
  control.SetSel(0, 0);

  SelectListRow(kLinksTab, 0);
  VMainFrame* main = app_->GetMainFrame();
  BarCommand(VTreeDialogbar::kCmdLocateLink);
  EXPECT_EQ(control.GetSel().min, 8);
  EXPECT_EQ(control.GetSel().max, 12);

  // The list's menu of a link has no "Link Sets Time": the text pane's menu on the link switches
  // it.
  SelectListRow(kLinksTab, 0);
  EXPECT_EQ(BarMenu().find(VTreeDialogbar::kCmdSlideSetsTime), nullptr);
  const bool sets_time = link->GetRestoreTime();
  shell::testing::ChooseAt(Input(), prompts(), control.handle(), PointAt(control, 10),
                           VTreeDialogbar::kCmdSlideSetsTime);
  ui::pump_pending();
  EXPECT_NE(link->GetRestoreTime(), sets_time);
  EXPECT_NE(report->GetModified(), 0);

  SelectListRow(kLinksTab, 0);

  // The text the link shows may go with it; here it stays.
  prompts().expect_message_box(ids::kShellCopyLinkText).answer(plat::prompt::kAnswerNo);
  BarCommand(VTreeDialogbar::kCmdCopyLink);
  EXPECT_EQ(main->GetClipboardHyperlinkId(), link->GetId());
}

TEST_F(LinkListCommandsTest, SlidesAreDeletedOnlyAfterYes) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VHyperlinkRegister& hyperlinks = *report->GetHyperlinkRegister();
  hyperlinks.AddToPresentation(std::make_unique<VHyperlinkPanedWnd>(report, false, false, false),
                               "Overview");
  hyperlinks.AddToPresentation(std::make_unique<VHyperlinkPanedWnd>(report, false, false, false),
                               "Knees");
  const VHyperBase* kept = hyperlinks.GetPresentationList()[0].get();

  SelectListRow(kSlidesTab, 1);
  ASSERT_EQ(Bar()->GetValueList()->GetItemCount(), 2);
  // A refill of the list (the bar follows changes of the data tree) keeps the slide chosen.
  Bar()->FillValueList(nullptr);
  EXPECT_TRUE(Bar()->GetValueList()->IsItemSelected(1));
  EXPECT_FALSE(Bar()->GetValueList()->IsItemSelected(0));
  // The slide's menu ticks "Slide Sets Time" by its link; nothing copied, nothing to paste.
  {
    const plat::menu::MenuSnapshot menu = BarMenu();
    const bool sets_time = hyperlinks.GetPresentationList()[1]->GetRestoreTime();
    ASSERT_NE(menu.find(VTreeDialogbar::kCmdSlideSetsTime), nullptr) << menu.to_string();
    EXPECT_EQ(menu.find(VTreeDialogbar::kCmdSlideSetsTime)->is_checked(), sets_time);
    ASSERT_NE(menu.find(VTreeDialogbar::kCmdPasteSlide), nullptr) << menu.to_string();
    EXPECT_TRUE(menu.find(VTreeDialogbar::kCmdPasteSlide)->is_greyed());
  }
  prompts().expect_message_box(ids::kDeleteSlides).answer(plat::prompt::kAnswerNo);
  BarCommand(VTreeDialogbar::kCmdDeleteSlides);
  EXPECT_EQ(hyperlinks.GetPresentationList().size(), 2u);

  SelectListRow(kSlidesTab, 1);
  prompts().expect_message_box(ids::kDeleteSlides).answer(plat::prompt::kAnswerYes);
  BarCommand(VTreeDialogbar::kCmdDeleteSlides);
  ASSERT_EQ(hyperlinks.GetPresentationList().size(), 1u);
  EXPECT_EQ(hyperlinks.GetPresentationList()[0].get(), kept);
  EXPECT_EQ(Bar()->GetValueList()->GetItemCount(), 1);
}

// "Paste" on the Slides list: a copied slide comes back under the title typed, before the chosen
// slide; a link of one pane is no slide, and Cancel pastes nothing.
TEST_F(LinkListCommandsTest, PasteMakesACopiedWholeLayoutLinkASlideBeforeTheChosenOne) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VHyperlinkRegister& hyperlinks = *report->GetHyperlinkRegister();
  hyperlinks.AddToPresentation(std::make_unique<VHyperlinkPanedWnd>(report, false, false, false),
                               "Overview");
  hyperlinks.AddToPresentation(std::make_unique<VHyperlinkPanedWnd>(report, false, false, false),
                               "Knees");
  const auto& slides = hyperlinks.GetPresentationList();

  SelectListRow(kSlidesTab, 1);
  BarCommand(VTreeDialogbar::kCmdCopySlide);
  ASSERT_TRUE(app_->GetMainFrame()->HasClipboardHyperlink());
  report->SetModified(0);

  // Cancel: nothing joins.
  SelectListRow(kSlidesTab, 0);
  prompts()
      .expect_dialog(152)
      .with_caption("Please enter slide title:")
      .answer(plat::prompt::kDialogCancel);
  BarCommand(VTreeDialogbar::kCmdPasteSlide);
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(report->GetModified(), 0);

  // OK: the copy is the first slide now, under its new title.
  SelectListRow(kSlidesTab, 0);
  prompts()
      .expect_dialog(152)
      .set_field(std::to_string(ids::kEnterTextEditControl), "Knees again")
      .answer(plat::prompt::kDialogOk);
  BarCommand(VTreeDialogbar::kCmdPasteSlide);
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0]->GetAnchorText(), "Knees again");
  EXPECT_EQ(slides[1]->GetAnchorText(), "Overview");
  EXPECT_EQ(slides[2]->GetAnchorText(), "Knees");
  EXPECT_NE(slides[0].get(), slides[2].get());
  EXPECT_NE(report->GetModified(), 0);
  EXPECT_EQ(Bar()->GetValueList()->GetItemCount(), 3);

  // A link of one pane cannot be a slide.
  ASSERT_NE(report->NewTextData(true), nullptr);
  VHyperlinkSinglePane pane_link(report, report->GetTextView(), false, std::string(), false);
  prompts().expect_message_box(ids::kShellCopyLinkText).answer(plat::prompt::kAnswerNo);
  app_->GetMainFrame()->SetClipboardHyperlink(&pane_link);
  SelectListRow(kSlidesTab, 0);
  prompts()
      .expect_message_box(ids::kSlidePasteNotGlobal)
      .with_text("Paste operation failed. Link must be global.")
      .with_icon(plat::prompt::kIconWarning);
  BarCommand(VTreeDialogbar::kCmdPasteSlide);
  EXPECT_EQ(slides.size(), 3u);
}

// "Apply to Template" fills a report's placeholders from a folder of another tree (a trial the Data
// Manager shows): a trial of the report itself is not offered it.
TEST_F(LinkListCommandsTest, ApplyToTemplateIsNotOfferedOnATrialOfTheReportItself) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  // The report's tree waits for a trial in a placeholder.
  VRef<VTreeNode> waiting = MakeRef<VTreeNode>();
  waiting->SetName("File 1");
  waiting->SetElementType(1);
  report->GetRoot()->AddChild(waiting.get(), false);
  waiting->SetPlaceholder(1, true);

  VTreeDialogbar* bar = Bar();
  bar->UpdateSource(report, trial, false);
  ASSERT_TRUE(bar->SelectNode(trial));
  ui::set_focus(bar->GetCurrentTree()->handle());
  const plat::menu::MenuSnapshot menu = BarMenu();
  EXPECT_NE(menu.find(VTreeNode::kCommandMarkNode), nullptr) << menu.to_string();
  EXPECT_EQ(menu.find(VTreeNode::kCommandApplyToTemplate), nullptr) << menu.to_string();
}

// Disabled: it chose "Apply to Template" on a trial of the report whose placeholders it fills,
// where no menu offers the command (the data bar's menu offers it only on a folder outside the
// active report's tree). It waits for a test that applies a trial from the Data Manager's tree.
TEST_F(LinkListCommandsTest, DISABLED_ApplyToTemplateShowsTheLogOfFillingTheReportsPlaceholders) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  VRef<VTreeNode> waiting = MakeRef<VTreeNode>();
  waiting->SetName("File 1");
  waiting->SetElementType(1);
  report->GetRoot()->AddChild(waiting.get(), false);
  waiting->SetPlaceholder(1, true);

  VTreeDialogbar* bar = Bar();
  bar->UpdateSource(report, trial, false);
  ASSERT_TRUE(bar->SelectNode(trial));
  ui::set_focus(bar->GetCurrentTree()->handle());
  std::string shown;
  prompts().expect_dialog(ids::kDialogLogResult).drive([&shown](plat::dlg::DialogDriver& d) {
    shown = d.text(ids::kLogText);
    d.click(plat::dlg::kIdOk);
  });
  BarCommand(VTreeNode::kCommandApplyToTemplate);
  EXPECT_NE(shown.find("Applying data from subtree of node"), std::string::npos) << shown;
}

TEST_F(LinkListCommandsTest, UpdateFromFileReadsTheTrialsFileAgainIntoIt) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  const int32_t trials = report->GetRoot()->GetChildCount();
  VTreeDialogbar* bar = Bar();
  bar->UpdateSource(report, trial, false);
  ASSERT_TRUE(bar->SelectNode(trial));
  ui::set_focus(bar->GetCurrentTree()->handle());
  BarCommand(33200);  // "Update"
  EXPECT_EQ(report->GetRoot()->GetChildCount(), trials);
}

}  // namespace
}  // namespace databar::test
