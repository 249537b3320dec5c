// Two reports open at once in the authoring program: each keeps what the person did in it while
// the other one is in front, a save of one writes only its own state, and what is copied in one
// and pasted into the other comes with its files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/TextViewResources.h"
#include "resources/ViewDialogs.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/ShellTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkSource.h"
#include "views/VPlaybackClockServices.h"
#include "views/VViewText.h"

namespace {

namespace ui = plat::ui;

class TwoReportsTest : public shell::test::BothProgramsFixture {
 protected:
  void StartAuthoringHere() {
    StartAuthoring();
    VPreferences::Instance().report_root_directory = home().path() + "/reports";
  }
  // The report's first text pane; null when it has none.
  static VViewText* TextPane(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) return text;
    }
    return nullptr;
  }
  static std::string TextOf(VValdrinViewerDoc& report) {
    VViewText* pane = TextPane(report);
    return pane != nullptr ? ui::window_text(pane->GetRichEditCtrl2()->handle()) : std::string();
  }
  // A click in the report's text, the caret sent to its end with Ctrl+End, and the words typed.
  void Type(VValdrinViewerDoc& report, const std::string& words) {
    VViewText* pane = TextPane(report);
    ASSERT_NE(pane, nullptr);
    const plat::Handle control = pane->GetRichEditCtrl2()->handle();
    ShowUpwards(control);
    Input().click(control, {4, 4});
    Input().chord(ui::vk::kControl, ui::vk::kEnd);
    Input().type(words);
    ui::pump_pending();
  }
  // Text > Add Text Pane in the report saved in `folder`: a text in a file of its own in the text
  // pane, "Knee notes" typed and saved there, then " and hips " typed, a link "Hips" placed at its
  // end and copied with its text (Copy Link of the menu a right click on the link opens). The
  // pane, its text's file name and what the save wrote there.
  void CopyLinkWithTyping(VValdrinViewerDoc& report, const std::string& folder, VViewText*& pane,
                          std::string& file, std::string& saved) {
    namespace ids = resources::ids;
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandAddTextPane));
    pane = TextPane(report);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetTextData(), nullptr);
    ASSERT_FALSE(pane->GetTextData()->IsTextHeld());
    file = pane->GetTextData()->GetName(false);
    Type(report, "Knee notes");
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    saved = shell::test::read_file(folder + "/" + file);
    ASSERT_NE(saved.find("Knee notes"), std::string::npos);
    Type(report, " and hips ");
    prompts()
        .expect_dialog(ids::kDialogNewHyperlink)
        .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Hips")
        .answer(plat::prompt::kDialogOk);
    ASSERT_TRUE(Command(VHyperlinkSource::kCommandCreateHyperlink));
    CRichEditCtrl2& control = *pane->GetRichEditCtrl2();
    prompts().expect_message_box(ids::kShellCopyLinkText).answer(plat::prompt::kAnswerYes);
    shell::testing::ChooseAt(Input(), prompts(), control.handle(),
                             shell::testing::PointAtCharacter(control, 21),
                             VViewText::kCommandCopyLink);
    ui::pump_pending();
  }
  // File > New, File > Save and the words typed into the saved report's text: a report whose
  // only change is its text.
  VValdrinViewerDoc* SavedReportWithTyping(const std::string& name, const std::string& words) {
    VValdrinViewerDoc* report = NewReport(name);
    if (report == nullptr) return nullptr;
    EXPECT_TRUE(Command(plat::fw::cmd::kFileSave));
    EXPECT_EQ(report->GetModified(), 0);
    Type(*report, words);
    return report;
  }
  // File > New with the report's name typed into its folder dialog: the new report, with its
  // text pane, in front.
  VValdrinViewerDoc* NewReport(const std::string& name) {
    shell::testing::AnswerNewReport(prompts(), name);
    EXPECT_TRUE(Command(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr || report->GetFrame() == nullptr) return nullptr;
    ShowUpwards(report->GetFrame()->handle());
    return report;
  }
  // A file name the report stores, found from its folder.
  static std::string InFolder(const std::string& folder, const std::string& stored) {
    return std::filesystem::path(stored).is_absolute() ? stored : folder + "/" + stored;
  }
  VTimeDialogBar* TimeBar() {
    return dynamic_cast<VTimeDialogBar*>(app_->GetMainFrame()->GetTimeBar());
  }
  VEventContext* UpperLane() {
    return TimeBar()->GetTimeBarContext(VPlaybackClockServices::kUpperBar);
  }
  // The sample walk imported into the active report with a context of the name, shown in the
  // time bar.
  VEventContext* TrialWithContextInTheTimeBar(const std::string& name) {
    VEventContext* context = ImportSampleWithContext(name);
    if (context == nullptr) return nullptr;
    context->ShowInTimeBar();
    ui::pump_pending();
    return context;
  }
};

TEST_F(TwoReportsTest, EachReportKeepsItsTimeBarLanesWhileTheOtherIsInFront) {
  const std::string first_folder = home().path() + "/reports/Walk";
  const std::string second_folder = home().path() + "/reports/Run";
  StartAuthoring();
  VValdrinViewerDoc* first = OpenReport(first_folder);
  ASSERT_NE(first, nullptr);
  VEventContext* right = TrialWithContextInTheTimeBar("Right");
  ASSERT_NE(right, nullptr);
  ASSERT_EQ(UpperLane(), right);

  // A second report opened beside it, with nothing in its time bar.
  VValdrinViewerDoc* second = OpenReport(second_folder);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(ActiveReport(), second);
  EXPECT_EQ(UpperLane(), nullptr);

  // Back in the first report its lane is shown again and its save keeps it.
  GetActiveFrameResource().SetActiveFrame(first->GetFrame());
  ui::pump_pending();
  ASSERT_EQ(ActiveReport(), first);
  EXPECT_EQ(UpperLane(), right);
  ASSERT_TRUE(first->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  first = OpenReport(first_folder);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(UpperLane(), nullptr);
  EXPECT_EQ(UpperLane()->GetName(false), "Right");
}

// File > Exit with two changed reports, each showing a lane of its own in the time bar, Yes to
// both: the report behind is saved with its own lane, not with the one the time bar shows.
TEST_F(TwoReportsTest, ExitSavesTheReportBehindWithItsOwnTimeBarLanes) {
  const std::string first_folder = home().path() + "/reports/Walk";
  const std::string second_folder = home().path() + "/reports/Run";
  StartAuthoring();
  ASSERT_NE(OpenReport(first_folder), nullptr);
  VEventContext* right = TrialWithContextInTheTimeBar("Right");
  ASSERT_NE(right, nullptr);
  // The walk in front has a context "Left" too, not shown.
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), right->GetParent()->GetParent()));
  prompts()
      .expect_dialog(kEnterTextDialog)
      .with_caption("Enter Context Name")
      .set_field(kEnterTextEdit, "Left")
      .answer(plat::prompt::kDialogOk);
  BarCommand(VTreeDialogbar::kCmdAddContext);
  ASSERT_EQ(UpperLane(), right);
  ASSERT_NE(OpenReport(second_folder), nullptr);
  ASSERT_NE(TrialWithContextInTheTimeBar("Left"), nullptr);
  ExitSavingEach({"Run", "Walk"});

  for (const auto& [folder, lane] :
       {std::pair<std::string, std::string>{first_folder, "Right"}, {second_folder, "Left"}}) {
    StartAuthoring();
    ASSERT_NE(OpenReport(folder), nullptr) << folder;
    ASSERT_NE(UpperLane(), nullptr) << folder;
    EXPECT_EQ(UpperLane()->GetName(false), lane) << folder;
    StopProgram();
  }
}

// File > Exit with two reports whose texts were typed in after their saves: each is asked about,
// the one in front first. No for the first and Cancel for the second keep both open with what
// was typed, and the first still asks when it closes later; Yes to both at the next Exit saves
// both, and each opens again with its words.
TEST_F(TwoReportsTest, ExitAsksAboutEveryChangedReportAndCancelKeepsBothChangesAsked) {
  StartAuthoringHere();
  VValdrinViewerDoc* walk = SavedReportWithTyping("Walk", "Left steps");
  ASSERT_NE(walk, nullptr);
  VValdrinViewerDoc* run = SavedReportWithTyping("Run", "Right steps");
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(ActiveReport(), run);

  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Run")
      .answer(plat::prompt::kAnswerNo);
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Walk")
      .answer(plat::prompt::kAnswerCancel);
  ASSERT_TRUE(Command(plat::fw::cmd::kAppExit));
  ASSERT_TRUE(app_->GetMainFrame()->has_window()) << "Cancel ended the program";
  EXPECT_EQ(TextOf(*run), "Right steps");
  EXPECT_EQ(TextOf(*walk), "Left steps");

  // The report answered No still holds its typing: the next Exit asks about both again.
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Run")
      .answer(plat::prompt::kAnswerYes);
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Walk")
      .answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(Command(plat::fw::cmd::kAppExit));
  StopProgram();

  StartAuthoringHere();
  for (const auto& [name, words] :
       {std::pair<std::string, std::string>{"Walk", "Left steps"}, {"Run", "Right steps"}}) {
    VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/" + name);
    ASSERT_NE(report, nullptr) << name;
    EXPECT_EQ(TextOf(*report), words) << name;
  }
}

// File > Close of the report in front, its changes saved when asked, leaves the other report in
// front with its typing: File > Save and Edit > Undo act on it, and it opens again with its words.
TEST_F(TwoReportsTest, ClosingOneReportLeavesTheOtherInFrontWithItsChanges) {
  StartAuthoringHere();
  VValdrinViewerDoc* walk = SavedReportWithTyping("Walk", "Left steps");
  ASSERT_NE(walk, nullptr);
  VValdrinViewerDoc* run = SavedReportWithTyping("Run", "Right steps");
  ASSERT_NE(run, nullptr);
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Run")
      .answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), walk);
  Type(*walk, " and more");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_EQ(walk->GetModified(), 0);
  StopProgram();

  StartAuthoringHere();
  for (const auto& [name, words] :
       {std::pair<std::string, std::string>{"Walk", "Left steps and more"},
        {"Run", "Right steps"}}) {
    VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/" + name);
    ASSERT_NE(report, nullptr) << name;
    EXPECT_EQ(TextOf(*report), words) << name;
  }
}

// Edit > Undo and Redo act on the report in front, brought there through the Window menu: the
// other report's typing is left as it was.
TEST_F(TwoReportsTest, UndoTakesBackTheTypingOfTheReportInFrontOnly) {
  StartAuthoringHere();
  VValdrinViewerDoc* walk = SavedReportWithTyping("Walk", "Left steps");
  ASSERT_NE(walk, nullptr);
  VValdrinViewerDoc* run = SavedReportWithTyping("Run", "Right steps");
  ASSERT_NE(run, nullptr);
  BringToFront(*walk);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  EXPECT_EQ(TextOf(*walk), "");
  EXPECT_EQ(TextOf(*run), "Right steps");
  BringToFront(*run);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  EXPECT_EQ(TextOf(*run), "");
  EXPECT_EQ(TextOf(*walk), "");
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
  EXPECT_EQ(TextOf(*run), "Right steps");
  EXPECT_EQ(TextOf(*walk), "");
}

// A picture imported into a saved report lives in that report's folder; copied from its data bar
// and pasted into another report's, it comes with its file, which the other report's save takes
// into its own folder, so that it is there when the report is opened again.
TEST_F(TwoReportsTest, APictureCopiedIntoAnotherReportComesWithItsFile) {
  const std::string picture = plat::testkit::test_data_path("pictures/two-colours.jpg");
  const std::string first_folder = home().path() + "/reports/Walk";
  const std::string second_folder = home().path() + "/reports/Run";
  StartAuthoringHere();
  VValdrinViewerDoc* first = NewReport("Walk");
  ASSERT_NE(first, nullptr);
  VTreeNode* pictures = ImportTrialAt(picture);
  ASSERT_NE(pictures, nullptr);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(std::filesystem::exists(first_folder + "/two-colours.jpg"));
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), pictures));
  BarCommand(VTreeDialogbar::kCmdCopy);
  // A copy changes nothing of the report copied from.
  EXPECT_EQ(first->GetModified(), 0);

  VValdrinViewerDoc* second = NewReport("Run");
  ASSERT_NE(second, nullptr);
  const plat::Handle tree = shell::testing::ShownBarTree(*Bar());
  shell::testing::ChooseAt(Input(), prompts(), tree, {30, 30}, VTreeDialogbar::kCmdPaste);
  ui::pump_pending();
  const std::string bytes = shell::test::read_file(picture);
  auto shown_picture = [](VValdrinViewerDoc* report) {
    VTreeNode* root = report->GetRoot();
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
      VTreeNode* folder = root->GetChild(i);
      for (int32_t d = 0; d < folder->GetDataCount(); ++d) {
        if (dynamic_cast<VDataHTML*>(folder->GetData(d)) != nullptr)
          return plat::files::native_path(folder->GetData(d)->GetDisplayName());
      }
    }
    return std::string();
  };
  const std::string pasted = shown_picture(second);
  ASSERT_FALSE(pasted.empty()) << "the pasted folder holds no picture";
  EXPECT_TRUE(shell::test::read_file(InFolder(second_folder, pasted)) == bytes)
      << "the picture is not found at " << pasted;
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();

  // The first report's folder goes; the second report still shows the picture.
  std::filesystem::remove_all(first_folder);
  StartAuthoringHere();
  second = OpenReport(second_folder);
  ASSERT_NE(second, nullptr);
  const std::string kept = shown_picture(second);
  ASSERT_FALSE(kept.empty()) << "the reopened report holds no picture";
  EXPECT_TRUE(shell::test::read_file(InFolder(second_folder, kept)) == bytes)
      << "the picture is not found at " << kept;
}

// A link copied from a text kept in a file of its own while its pane has typing not yet saved:
// the report copied from keeps its file as its last save left it, so that closing it without
// saving leaves the saved text, and the report the link is pasted into gets the text as the pane
// showed it.
TEST_F(TwoReportsTest, ACopiedLinkTakesItsTextsTypingAlongAndLeavesTheSavedFileAlone) {
  namespace ids = resources::ids;
  const std::string first_folder = home().path() + "/reports/Walk";
  const std::string second_folder = home().path() + "/reports/Run";
  StartAuthoringHere();
  VValdrinViewerDoc* walk = NewReport("Walk");
  ASSERT_NE(walk, nullptr);
  // Text > Add Text Pane: a second text, in a file of its own, in the text pane; typed, saved,
  // typed again and its link copied.
  VViewText* pane = nullptr;
  std::string file;
  std::string saved;
  ASSERT_NO_FATAL_FAILURE(CopyLinkWithTyping(*walk, first_folder, pane, file, saved));
  ASSERT_NE(file, walk->GetReportName() + ".rtf");
  ASSERT_EQ(TextOf(*walk), "Knee notes and hips Hips");
  ASSERT_NE(app_->GetMainFrame()->GetClipboardHyperlinkId(), 0u);
  EXPECT_EQ(shell::test::read_file(first_folder + "/" + file), saved)
      << "Copy Link wrote the typing into the report's file";

  // "Paste link" in a second report: its folder gets the text as the pane showed it.
  VValdrinViewerDoc* run = NewReport("Run");
  ASSERT_NE(run, nullptr);
  Type(*run, "See ");
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "notes")
      .answer(plat::prompt::kDialogOk);
  CRichEditCtrl2& run_control = *TextPane(*run)->GetRichEditCtrl2();
  shell::testing::ChooseAt(Input(), prompts(), run_control.handle(),
                           shell::testing::PointAtCharacter(run_control, 4),
                           VViewText::kCommandPasteLink);
  ui::pump_pending();
  EXPECT_EQ(TextOf(*run), "See notes");
  const std::string pasted = shell::test::read_file(second_folder + "/" + file);
  EXPECT_NE(pasted.find("Knee notes and hips"), std::string::npos)
      << "the pasted text is not the one the pane showed: " << pasted;

  // The first report closed without saving keeps the text of its last save.
  const uint32_t entry = shell::testing::WindowMenuEntry(
      Input(), prompts(), app_->GetMainFrame()->handle(), walk->title());
  ASSERT_NE(entry, 0u);
  ASSERT_TRUE(Command(entry));
  ASSERT_EQ(ActiveReport(), walk);
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Walk")
      .answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileClose));
  EXPECT_EQ(shell::test::read_file(first_folder + "/" + file), saved);
}

// A text kept in a file of its own, its link copied with the typing its pane had since the last
// save, the pane let go without that typing, the text deleted from the data bar and the link
// pasted back into the same report: the next save writes the typing the link carried, and until
// then the file keeps what the last save wrote. The carried typing was dropped, since the file
// the text came from was the report's own, and the file kept the last save.
TEST_F(TwoReportsTest, ALinkPastedBackIntoItsReportHasItsTextsTypingWrittenByTheNextSave) {
  namespace ids = resources::ids;
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoringHere();
  // The pane asks before it lets its typing go.
  VPreferences::Instance().automatically_save_text_pane = 0;
  VValdrinViewerDoc* walk = NewReport("Walk");
  ASSERT_NE(walk, nullptr);
  VViewText* pane = nullptr;
  std::string file;
  std::string saved;
  ASSERT_NO_FATAL_FAILURE(CopyLinkWithTyping(*walk, folder, pane, file, saved));
  VDataRTF* notes = pane->GetTextData();

  // A new text takes the pane's place; its typing is let go there.
  prompts().expect_message_box(ids::kTextPaneModified).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandAddTextPane));
  ASSERT_TRUE(prompts().verify());
  ASSERT_NE(TextPane(*walk)->GetTextData(), notes);
  EXPECT_EQ(shell::test::read_file(folder + "/" + file), saved);

  // The text deleted from the data bar, and the link pasted back into the new text.
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *Bar(), {notes}));
  shell::testing::ChooseOnBarSelection(Input(), prompts(), *Bar(), VTreeDialogbar::kCmdDelete);
  ui::pump_pending();
  ASSERT_EQ(walk->FindTextData(file), nullptr);
  Type(*walk, "See ");
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "notes")
      .answer(plat::prompt::kDialogOk);
  CRichEditCtrl2& see = *TextPane(*walk)->GetRichEditCtrl2();
  shell::testing::ChooseAt(Input(), prompts(), see.handle(),
                           shell::testing::PointAtCharacter(see, 4), VViewText::kCommandPasteLink);
  ui::pump_pending();
  ASSERT_EQ(TextOf(*walk), "See notes");
  ASSERT_NE(walk->FindTextData(file), nullptr);
  EXPECT_EQ(shell::test::read_file(folder + "/" + file), saved)
      << "the paste wrote the typing before the report was saved";

  // The link, clicked, shows the text with the typing it carried (the new text's pane keeps its
  // typing as it goes); the save writes it.
  prompts().expect_message_box(ids::kTextPaneModified).answer(plat::prompt::kAnswerYes);
  Input().click(see.handle(), shell::testing::PointAtCharacter(see, 6));
  ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(TextOf(*walk), "Knee notes and hips Hips");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  const std::string written = shell::test::read_file(folder + "/" + file);
  EXPECT_NE(written.find("Knee notes and hips"), std::string::npos) << written;
  StopProgram();
  RemoveOpenReportFolder(folder);

  // The report opens with the text as the link carried it.
  StartAuthoringHere();
  walk = OpenReport(folder);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(TextOf(*walk), "Knee notes and hips Hips");
}

}  // namespace
