// The commands of the data bar's Links and Slides lists in the running authoring program: a link
// is located in the report's text pane, switched between setting the time or not, copied to the
// main frame's link clipboard, slides are deleted after the question and moved by dragging; a
// trial is read again from its file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TabControl.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/LoopbackPeer.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VRTManagerCGStream.h"
#include "realtime/tests/CGStreamBytes.h"
#include "resources/OfficeExportResources.h"
#include "resources/TextLinkResources.h"
#include "resources/ViewDialogs.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/SlidePasteStrings.h"
#include "shell/VDlgRealTime.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinAuthorApp.h"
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
  // The report "Walk" with the sample trial imported, and a trial whose markers folder waits for
  // data ("File 1"), as a report made from a template has; the imported trial.
  VTreeNode* OpenReportAwaitingATrial(VValdrinViewerDoc*& report) {
    report = OpenReport(home().path() + "/reports/Walk");
    if (report == nullptr) return nullptr;
    VTreeNode* trial = ImportSample();
    if (trial == nullptr) return nullptr;
    VRef<VTreeNode> waiting = MakeRef<VTreeNode>("File 1", element_type::kFile);
    VRef<VTreeNode> markers = MakeRef<VTreeNode>("Trajectories", element_type::kTrajectories);
    waiting->AddChild(markers.get(), false);
    report->GetRoot()->AddChild(waiting.get(), false);
    waiting->SetPlaceholder(1, true);
    return trial;
  }

  // Lets the program run its loop until `done` holds; false after 10 s without it.
  bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  // The motion-capture server on this machine streams a subject (one segment, marker "LASI")
  // once the person has typed its address under File > Real Time > IP Address and chosen
  // Connect; the subject's folder in the program's own tree, which the data bar shows, or null.
  VTreeNode* StreamSubject(plat::testkit::LoopbackPeer& server, const std::string& name) {
    auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
    if (author == nullptr || author->GetRealTimeManager() == nullptr) return nullptr;
    VRTManagerCGStream& stream = *author->GetRealTimeManager();
    stream.GetClient()->SetPort(server.port());
    prompts()
        .expect_dialog(VDlgRealTime::kTemplateId)
        .set_field(std::to_string(VDlgRealTime::kAddressControl), "127.0.0.1")
        .answer(plat::dlg::kIdOk);
    if (!Choose(VValdrinAuthorApp::kCmdRealTimeAddress)) return nullptr;
    if (!Choose(VValdrinApp::kCmdRealTimeConnect)) return nullptr;
    namespace cg = cgbytes;
    if (!server.accept() || !server.send(cg::Packet({cg::ObjectEnums({1, 2, 5, 6, 9, 100})})) ||
        !server.receive(cg::kFirstRequestSize) ||
        !WaitUntil([&] { return stream.IsConnected(); })) {
      return nullptr;
    }
    if (!server.send(cg::Packet({cg::StreamInfo(1350000), cg::SubjectInfo(1, name)})) ||
        !server.receive(cg::kRequestSize) ||
        !WaitUntil([&] { return stream.GetTreeBuilder() != nullptr; })) {
      return nullptr;
    }
    ui::pump_pending();
    return app_->GetRoot() != nullptr ? app_->GetRoot()->FindNode(name, true) : nullptr;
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

// A slide dragged in the Slides list onto another slide moves to just before it: the report is
// changed and keeps the new order when it is saved and opened again; released on itself it
// stays where it was.
TEST_F(LinkListCommandsTest, ASlideDraggedOntoAnotherMovesBeforeIt) {
  StartAuthoring();
  const std::string folder = home().path() + "/reports/Walk";
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VHyperlinkRegister& hyperlinks = *report->GetHyperlinkRegister();
  for (const char* name : {"Overview", "Knees", "Hips"}) {
    hyperlinks.AddToPresentation(std::make_unique<VHyperlinkPanedWnd>(report, false, false, false),
                                 name);
  }
  ASSERT_TRUE(report->do_file_save());
  auto order = [](VHyperlinkRegister& links) {
    std::string names;
    for (const auto& slide : links.GetPresentationList()) names += slide->GetAnchorText() + " ";
    return names;
  };
  const plat::Handle list = Bar()->GetValueList()->handle();
  auto row_point = [list](int32_t row) {
    plat::Rect rect{};
    ui::send_message(list, plat::ctl::lvm::kGetItemRect, static_cast<ui::WParam>(row),
                     reinterpret_cast<ui::LParam>(&rect));
    return plat::Point{rect.left + 8, rect.center().y};
  };

  SelectListRow(kSlidesTab, 2);
  Input().drag(list, row_point(2), row_point(2));
  EXPECT_EQ(order(hyperlinks), "Overview Knees Hips ");
  EXPECT_EQ(report->GetModified(), 0);

  Input().drag(list, row_point(2), row_point(0));
  EXPECT_EQ(order(hyperlinks), "Hips Overview Knees ");
  EXPECT_EQ(Bar()->GetValueList()->GetItemText(0, 0), "Hips");
  EXPECT_NE(report->GetModified(), 0);

  ASSERT_TRUE(report->do_file_save());
  StopProgram();
  StartAuthoring();
  VValdrinViewerDoc* again = OpenReport(folder);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(order(*again->GetHyperlinkRegister()), "Hips Overview Knees ");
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

// "Apply to Template" fills a report's placeholders from a folder of another tree (the live
// subject the program's own tree holds): a trial of the report itself is not offered it.
TEST_F(LinkListCommandsTest, ApplyToTemplateIsNotOfferedOnATrialOfTheReportItself) {
  StartAuthoring();
  VValdrinViewerDoc* report = nullptr;
  VTreeNode* trial = OpenReportAwaitingATrial(report);
  ASSERT_NE(trial, nullptr);
  ASSERT_TRUE(ClickFolder(trial));
  const plat::menu::MenuSnapshot menu = BarMenu();
  EXPECT_NE(menu.find(VTreeNode::kCommandMarkNode), nullptr) << menu.to_string();
  EXPECT_EQ(menu.find(VTreeNode::kCommandApplyToTemplate), nullptr) << menu.to_string();
}

// A subject streamed live from the motion-capture server fills the report's waiting markers
// folder; the log of the filling shows, and the data bar turns to the report.
TEST_F(LinkListCommandsTest, ApplyToTemplateShowsTheLogOfFillingTheReportsPlaceholders) {
  StartAuthoring();
  VValdrinViewerDoc* report = nullptr;
  ASSERT_NE(OpenReportAwaitingATrial(report), nullptr);
  plat::testkit::LoopbackPeer server;
  VTreeNode* live = StreamSubject(server, "Pat");
  ASSERT_NE(live, nullptr);
  ASSERT_TRUE(ClickFolder(live));

  std::string shown;
  prompts().expect_dialog(ids::kDialogLogResult).drive([&shown](plat::dlg::DialogDriver& d) {
    shown = d.text(ids::kLogText);
    d.click(plat::dlg::kIdOk);
  });
  BarCommand(VTreeNode::kCommandApplyToTemplate);
  const std::string root = report->GetRoot()->GetDisplayName();
  for (const std::string& line : {"Applying data from subtree of node Pat to that of node " + root,
                                  std::string("Cannot match node File 1 to source data"),
                                  std::string("Matching node Trajectories to node Trajectories"),
                                  std::string("Added 1 data objects to Trajectories"),
                                  "Finished adding data - still place holders in node " + root}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }
  // The live marker now sits in the report's markers folder, which waits no longer; the trial
  // still does.
  VTreeNode* waiting = report->GetRoot()->FindNode("File 1", true);
  ASSERT_NE(waiting, nullptr);
  VTreeNode* markers = waiting->FindNodeOfType(element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  ASSERT_EQ(markers->GetDataCount(), 1);
  EXPECT_EQ(markers->GetData(0)->GetDisplayName(), "LASI");
  EXPECT_FALSE(markers->IsPlaceholder(false));
  EXPECT_TRUE(waiting->IsPlaceholder(false));
  ASSERT_NE(Bar()->GetCurrentTree(), nullptr);
  EXPECT_EQ(Bar()->GetCurrentTree()->GetRootNode(), report->GetRoot());

  // The person's own disconnection says nothing.
  VRTManagerCGStream& stream = *dynamic_cast<VValdrinAuthorApp&>(*app_).GetRealTimeManager();
  stream.Disconnect();
  server.close_client();
  WaitUntil([&] { return !stream.IsConnected(); });
}

TEST_F(LinkListCommandsTest, UpdateFromFileReadsTheTrialsFileAgainIntoIt) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  const int32_t trials = report->GetRoot()->GetChildCount();
  ASSERT_TRUE(ClickFolder(trial));
  BarCommand(33200);  // "Update"
  EXPECT_EQ(report->GetRoot()->GetChildCount(), trials);
}

// "Update" of a trial whose file is no longer where it was read from says that the file is not
// found, naming it, and leaves the trial as it is.
TEST_F(LinkListCommandsTest, UpdateFromFileSaysWhenTheTrialsFileIsGone) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  const std::string copy = home().path() + "/Walk01.c3d";
  std::filesystem::copy_file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), copy);
  VTreeNode* trial =
      dynamic_cast<VValdrinAuthorApp&>(*app_).GetFileManager()->ImportFile(copy, {}, false);
  ASSERT_NE(trial, nullptr);
  const int32_t markers = trial->FindNodeOfType(element_type::kTrajectories)->GetDataCount();
  std::filesystem::remove(copy);
  ASSERT_TRUE(ClickFolder(trial));
  prompts()
      .expect_message_box()
      .with_text("File not found: " + copy)
      .with_icon(plat::prompt::kIconWarning)
      .answer(plat::prompt::kAnswerOk);
  BarCommand(33200);
  ASSERT_EQ(report->GetRoot()->GetChildCount(), 1);
  EXPECT_EQ(report->GetRoot()->GetChild(0), trial);
  EXPECT_EQ(trial->FindNodeOfType(element_type::kTrajectories)->GetDataCount(), markers);
}

}  // namespace
}  // namespace databar::test
