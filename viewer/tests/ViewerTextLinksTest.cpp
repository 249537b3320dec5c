// The report text in the viewer, through its real frame and report document: a link in the text
// pane follows when it is clicked, Back and Forward (the toolbar's and the keys' commands) step
// through the history, and the presentation, started from "Presentation...", steps through its
// links.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataRTF.h"
#include "datamodel/VTreeNode.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/ToolBar.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Input.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/TextViewResources.h"
#include "resources/ViewDialogs.h"
#include "resources/ViewerResources.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "viewer/VViewerReportDoc.h"
#include "viewer/tests/ViewerTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VRichEditView.h"
#include "views/VViewText.h"

namespace viewer::test {
namespace {

namespace em = plat::richtext::em;
namespace ids = resources::ids;

class ViewerTextLinksTest : public ViewerTest {
 protected:
  // The folder of the report the viewer starts on.
  virtual std::string ReportFolder() { return home().path() + "/E/Walk"; }
  void SetUp() override {
    ViewerTest::SetUp();
    const std::string folder = ReportFolder();
    write_pair(folder, "Walk");
    start_viewer(folder);
    ASSERT_EQ(open_reports().size(), 1u);
    report_ = open_reports().front();
  }

  VMainFrame& Main() { return *app_->GetMainFrame(); }
  template <typename View>
  View* Find() {
    for (plat::fw::View* view : report_->views()) {
      if (auto* found = dynamic_cast<View*>(view)) return found;
    }
    return nullptr;
  }
  VDataRTF* AddHeldText(const std::string& name, const std::string& words) {
    VTreeNode* root = report_->GetRoot();
    VRef<VDataRTF> text = MakeRef<VDataRTF>();
    text->SetName(name);
    const std::string rtf = "{\\rtf1\\ansi " + words + "}";
    text->SetText(std::vector<uint8_t>(rtf.begin(), rtf.end()));
    root->AddData(text.get());
    return text.get();
  }
  void Command(uint32_t id) {
    EXPECT_TRUE(Main().execute_command(id)) << id;
    plat::ui::pump_pending();
  }
  void Click(CRichEditCtrl2& control, int32_t position) {
    int32_t x = -1;
    for (int32_t at = 0; at < 400; ++at) {
      plat::Point p{at, 5};
      if (control.send(em::kCharFromPos, 0, reinterpret_cast<plat::ui::LParam>(&p)) == position)
        x = at;
    }
    ASSERT_GE(x, 0);
    control.send(plat::ui::msg::kLButtonDown, 0, plat::ui::make_lparam(x, 5));
    control.send(plat::ui::msg::kLButtonUp, 0, plat::ui::make_lparam(x, 5));
    plat::ui::pump_pending();
  }

  VViewerReportDoc* report_ = nullptr;
};

// A clicked link follows; the toolbar's arrows step through the history as a person uses them:
// Back offers Forward, which goes forward again.
TEST_F(ViewerTextLinksTest, AClickedLinkFollowsAndTheToolbarsArrowsStepThroughTheHistory) {
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  VDataRTF* other = AddHeldText("Other.rtf", "Hip notes");
  ASSERT_TRUE(report_->GetFrame()->VisualiseData(notes, VVisualTarget::kKindRichText));
  VRichEditView* rich = Find<VRichEditView>();
  ASSERT_NE(rich, nullptr);
  VViewText* text = Find<VViewText>();
  ASSERT_NE(text, nullptr);

  text->InsertText("Look: ");
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Knee")
      .answer(plat::prompt::kDialogOk);
  auto made = std::make_unique<VHyperlinkSinglePane>(report_, rich, true, "", false);
  ASSERT_TRUE(made->IsAdopted());
  made.release();
  rich->DropData(other);

  Click(*text->GetRichEditCtrl2(), 7);
  ASSERT_NE(Find<VRichEditView>(), nullptr);
  EXPECT_EQ(Find<VRichEditView>()->GetData(), notes);

  plat::fw::ToolBar& toolbar = *Main().GetToolBar();
  const auto enabled = [&](uint32_t id) {
    app_->on_idle(0);
    return (toolbar.button(toolbar.command_to_index(id)).state & plat::fw::tbs::kEnabled) != 0;
  };
  const auto press = [&](uint32_t id) {
    const plat::Rect r = toolbar.item_rect(toolbar.command_to_index(id));
    plat::ui::inject_click(plat::ui::MouseButton::Left,
                           plat::ui::client_to_screen(toolbar.handle(), r.center()));
    plat::ui::pump_pending();
  };
  EXPECT_TRUE(enabled(VHyperlinkRegister::kGoBackCommand));
  EXPECT_FALSE(enabled(VHyperlinkRegister::kGoForwardCommand));
  press(VHyperlinkRegister::kGoBackCommand);
  EXPECT_EQ(Find<VRichEditView>()->GetData(), other);
  EXPECT_TRUE(enabled(VHyperlinkRegister::kGoForwardCommand)) << "Forward after Back";
  press(VHyperlinkRegister::kGoForwardCommand);
  EXPECT_EQ(Find<VRichEditView>()->GetData(), notes);
  EXPECT_FALSE(enabled(VHyperlinkRegister::kGoForwardCommand));
  EXPECT_TRUE(enabled(VHyperlinkRegister::kGoBackCommand));
}

TEST_F(ViewerTextLinksTest, ThePresentationStartsFromItsDialogAndStepsThroughItsLinks) {
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  VDataRTF* other = AddHeldText("Other.rtf", "Hip notes");
  ASSERT_TRUE(report_->GetFrame()->VisualiseData(notes, VVisualTarget::kKindRichText));
  VHyperlinkRegister& hyperlinks = *report_->GetHyperlinkRegister();
  hyperlinks.AddToPresentation(std::make_unique<VHyperlinkPanedWnd>(report_, false, false, false),
                               "Knee");
  Find<VRichEditView>()->DropData(other);
  hyperlinks.AddToPresentation(std::make_unique<VHyperlinkPanedWnd>(report_, false, false, false),
                               "Hip");

  prompts().expect_dialog(ids::kDialogPresentation).drive([](plat::dlg::DialogDriver& d) {
    ASSERT_EQ(d.item_count(ids::kPresentationList), 2);
    d.click(ids::kPresentationStart);
  });
  Command(VValdrinViewerDoc::kCommandPresentation);
  EXPECT_TRUE(hyperlinks.IsPresentationMode());
  EXPECT_EQ(Find<VRichEditView>()->GetData(), notes);
  Command(VHyperlinkRegister::kGoForwardCommand);
  EXPECT_EQ(Find<VRichEditView>()->GetData(), other);
  Command(VHyperlinkRegister::kGoBackCommand);
  EXPECT_EQ(Find<VRichEditView>()->GetData(), notes);
}

TEST_F(ViewerTextLinksTest, TheTextPanesFormattingIsOnTheMenuBarWhileItHasTheFocus) {
  VViewText* text = Find<VViewText>();
  ASSERT_NE(text, nullptr);
  plat::menu::Menu* bar = plat::ui::window_menu(Main().handle());
  ASSERT_NE(bar, nullptr);
  // The report's text has the keys from the open.
  const plat::menu::Menu::Location bold = bar->find(VViewText::kCommandBold);
  ASSERT_TRUE(bold);
  EXPECT_EQ(
      bar->text(resources::kViewerViewMenuPosition + Main().menu_offset(), plat::menu::kByPosition),
      "&Text View");
  // The command reaches the pane through the viewer's own frame.
  text->InsertText("w");
  text->GetRichEditCtrl2()->SetSel(0, -1);
  Command(VViewText::kCommandBold);
  EXPECT_NE(text->GetRichEditCtrl2()->GetSelectionCharFormat().effects & plat::richtext::cfe::kBold,
            0u);
}

// "Colour" asks for a colour starting from the selection's own: a chosen one colours the
// selection, a cancelled question leaves it as it was.
TEST_F(ViewerTextLinksTest, TheColourCommandColoursTheSelectionWithTheChosenColour) {
  VViewText* text = Find<VViewText>();
  ASSERT_NE(text, nullptr);
  CRichEditCtrl2& control = *text->GetRichEditCtrl2();
  plat::ui::send_message(text->handle(), plat::ui::msg::kSetFocus, 0, 0);
  text->InsertText("w");
  control.SetSel(0, -1);
  const plat::Color before = control.GetSelectionCharFormat().text_color;
  ASSERT_NE(before, 0x00336699u);

  prompts().expect_color().pick_color(0x00336699);
  Command(VViewText::kCommandColour);
  ASSERT_TRUE(prompts().verify());
  ASSERT_NE(prompts().transcript().back().color(), nullptr);
  EXPECT_EQ(prompts().transcript().back().color()->initial, before);
  EXPECT_EQ(control.GetSelectionCharFormat().text_color, 0x00336699u);

  prompts().expect_color().cancel();
  Command(VViewText::kCommandColour);
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(prompts().transcript().back().color()->initial, 0x00336699u);
  EXPECT_EQ(control.GetSelectionCharFormat().text_color, 0x00336699u);
}

// A report kept in a session folder whose name ends with the report's own ("Session_Walk/Walk").
class ViewerSessionLinksTest : public ViewerTextLinksTest {
 protected:
  std::string ReportFolder() override { return home().path() + "/E/Session_Walk/Walk"; }
};

// A link to the report beside this one, as the authoring program stores it ("\..\Run\Run.dat"),
// opens that report and not one of the same name beside the session folder.
TEST_F(ViewerSessionLinksTest, ALinkToTheReportBesideOpensThatReport) {
  const std::string e = home().path() + "/E";
  write_pair(e + "/Session_Walk/Run", "Run", "Beside");
  write_pair(e + "/Run", "Run", "Elsewhere");
  VViewText* text = Find<VViewText>();
  ASSERT_NE(text, nullptr);
  text->InsertText("See: ");
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Run")
      .answer(plat::prompt::kDialogOk);
  auto made = std::make_unique<VHyperlinkSinglePane>(report_, nullptr, true, "", false);
  ASSERT_TRUE(made->IsAdopted());
  made.release()->SetReportPath("\\..\\Run\\Run.dat");

  Click(*text->GetRichEditCtrl2(), 6);
  const std::vector<VViewerReportDoc*> reports = open_reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1]->GetReportFolder(), e + "/Session_Walk/Run");
  EXPECT_EQ(first_trial(*reports[1]), "Beside");
  EXPECT_EQ(Main().active_document(), reports[1]);

  // Back in the first report (chosen again with File Open), the same link brings the report it
  // opened forward again, without a word.
  prompts().expect_folder().pick_folder(ReportFolder());
  Command(plat::fw::cmd::kFileOpen);
  ASSERT_EQ(Main().active_document(), report_);
  Click(*text->GetRichEditCtrl2(), 6);
  EXPECT_EQ(open_reports().size(), 2u);
  EXPECT_EQ(Main().active_document(), reports[1]);
}

}  // namespace
}  // namespace viewer::test
