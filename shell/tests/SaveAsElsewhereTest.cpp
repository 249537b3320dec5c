// Save As of a report into a folder elsewhere, and back: the copy holds the report's texts, its
// trial, its movie and its panes, found from the new place in both programs, and the report it was
// saved from stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datamodel/VDataMovie.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/View.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/MovieClip.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MoviePane.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VViewText.h"
#include "views/VViewVideo.h"
#include "views/VVisualTarget.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;

// Every file of a folder with its bytes, the lock of an open report left out.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  // Keyed by file name, so two snapshots are equal only when the same files hold the same bytes: a
  // file added, removed or rewritten between them breaks the match. Subfolders are not entered, so
  // a change inside one does not show.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == ".report.lock" || !entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Helpers for driving a report as a user does, by clicks, keys and answered dialogs. Report and
// view pointers belong to the running program, so the tests fetch them again after each stop and
// start and carry only strings, sets and maps across.
class SaveAsElsewhereTest : public shell::test::BothProgramsFixture {
 protected:
  static std::vector<VViewText*> TextViews(VValdrinViewerDoc& report) {
    std::vector<VViewText*> texts;
    for (plat::fw::View* view : report.views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) texts.push_back(text);
    }
    return texts;
  }
  // The words of each text pane.
  static std::multiset<std::string> Texts(VValdrinViewerDoc& report) {
    // A multiset, because the order of the panes does not matter after reopening while their
    // number does: two panes with the same words count as two entries.
    std::multiset<std::string> texts;
    for (VViewText* view : TextViews(report)) {
      texts.insert(ui::window_text(view->GetRichEditCtrl2()->handle()));
    }
    return texts;
  }
  // A click in the text, the caret sent to its end with Ctrl+End, and the words typed.
  void Type(VViewText& view, const std::string& words) {
    const plat::Handle control = view.GetRichEditCtrl2()->handle();
    // The click puts the caret wherever the point falls in the text, so Ctrl+End has to follow it
    // for the words to be appended. Typing " and more" after "Words of pane 0" gives "Words of
    // pane 0 and more".
    Input().click(control, {4, 4});
    Input().chord(ui::vk::kControl, ui::vk::kEnd);
    Input().type(words);
  }
  // Save As through its folder dialog, a new folder typed under the parent.
  void SaveAs(VValdrinViewerDoc& report, const std::string& folder, bool overwrite) {
    const fs::path path(folder);
    // The dialog is given only the last part of the path, so the root preference must name its
    // parent first. For ".../elsewhere/Clinic/Gait" the root becomes ".../elsewhere/Clinic" and
    // the name typed is "Gait".
    VPreferences::Instance().report_root_directory = path.parent_path().string();
    const std::string name = path.filename().string();
    // The answers are queued before OnFileSaveAs runs, in the order the questions are expected:
    // the folder dialog, then the message box that goes with it.
    prompts()
        .expect_dialog(VDlgDirectory::kTemplateId)
        .with_caption("Save Report")
        .drive([name](plat::dlg::DialogDriver& dialog) {
          EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, name));
        })
        .answer(plat::dlg::kIdOk);
    // Decided from the disk before the save, since the save itself makes the folder. A missing
    // folder brings the create question; for an existing one the caller passes overwrite so that
    // the other question is expected.
    if (!fs::exists(path)) {
      prompts()
          .expect_message_box(resources::ids::kShellCreateFolderQuestion)
          .answer(plat::prompt::kAnswerYes);
    }
    if (overwrite) {
      prompts()
          .expect_message_box(resources::ids::kShellReportFolderExists)
          .answer(plat::prompt::kAnswerYes);
    }
    report.OnFileSaveAs();
    ui::pump_pending();
  }
  // The report as it comes back: its texts, its trial's markers and its movie, from its folder.
  void ExpectReport(VValdrinViewerDoc* report, const std::string& folder,
                    const std::multiset<std::string>& texts, const std::string& program) {
    // A failed ASSERT leaves only this helper, not the test that called it. The program text in
    // each message tells which of the several calls failed.
    ASSERT_NE(report, nullptr) << program;
    ui::pump_pending();
    EXPECT_EQ(report->GetReportFolder(), folder) << program;
    EXPECT_EQ(Texts(*report), texts) << program;
    VTreeNode* root = report->GetRoot();
    ASSERT_NE(root, nullptr) << program;
    // Only the root's direct children are looked through. The trial is a child with a trajectories
    // node found from it, the movie is data held by a child itself, and if several match the last
    // one is kept.
    VTreeNode* trial = nullptr;
    VDataMovie* movie = nullptr;
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
      VTreeNode* child = root->GetChild(i);
      if (child->FindNodeOfType(element_type::kTrajectories) != nullptr) trial = child;
      for (int32_t d = 0; d < child->GetDataCount(); ++d) {
        if (auto* found = dynamic_cast<VDataMovie*>(child->GetData(d))) movie = found;
      }
    }
    ASSERT_NE(trial, nullptr) << program;
    EXPECT_GT(trial->FindNodeOfType(element_type::kTrajectories)->GetDataCount(), 0) << program;
    ASSERT_NE(movie, nullptr) << program;
    // The movie must be named inside the folder just opened. For the copy that is
    // ".../Clinic/Gait/Side.avi"; a path still pointing into the Walk folder or the media folder
    // fails here.
    EXPECT_EQ(fs::path(movie->GetFilePath()), fs::path(folder) / "Side.avi") << program;
    for (plat::fw::View* view : report->views()) {
      if (auto* video = dynamic_cast<VViewVideo*>(view)) {
        ShowUpwards(video->handle());
        EXPECT_TRUE(shell::testing::SettleMoviePane(*video)) << program;
        EXPECT_TRUE(video->IsMovieOpen()) << program;
      }
    }
  }
};

TEST_F(SaveAsElsewhereTest, TheCopyHoldsEverythingAndTheReportItCameFromStaysAsItWas) {
  const std::string walk = home().path() + "/reports/Walk";
  const std::string copy = home().path() + "/elsewhere/Clinic/Gait";
  const std::string media = home().path() + "/media";
  fs::create_directories(media);
  // Only the parent is made. "Gait" itself stays missing, so the first SaveAs goes through the
  // create question.
  fs::create_directories(fs::path(copy).parent_path());
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(walk);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportTrialAt(), nullptr);
  plat::testkit::ClipSpec clip;
  clip.width = 80;
  clip.height = 64;
  clip.codec = "mjpeg";
  // The clip is written outside both report folders, so its own path can never satisfy the folder
  // check in ExpectReport.
  ASSERT_TRUE(plat::testkit::write_movie_clip(media + "/Side.avi", clip));
  VTreeNode* movie_node = ImportTrialAt(media + "/Side.avi");
  ASSERT_NE(movie_node, nullptr);
  VDataMovie* movie = nullptr;
  for (int32_t d = 0; d < movie_node->GetDataCount() && movie == nullptr; ++d)
    movie = dynamic_cast<VDataMovie*>(movie_node->GetData(d));
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(report->GetFrame()->VisualiseData(movie, VVisualTarget::kKindMovie));
  // The report's text panes, each typed in.
  ASSERT_NE(report->AddTextData(VRef<VDataRTF>(report->GetReportTextData()), true), nullptr);
  ASSERT_NE(report->NewTextData(true), nullptr);
  ui::pump_pending();
  std::vector<VViewText*> views = TextViews(*report);
  ASSERT_FALSE(views.empty());
  // Each pane gets different words, "Words of pane 0", "Words of pane 1" and so on, so a pane that
  // is lost, doubled or given another's text changes the multiset.
  for (size_t i = 0; i < views.size(); ++i) Type(*views[i], "Words of pane " + std::to_string(i));
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  const std::multiset<std::string> saved = Texts(*report);
  // Taken after the ordinary save and before Save As, so a later difference in the folder comes
  // from Save As alone.
  const std::map<std::string, std::string> walk_files = FolderBytes(walk);

  SaveAs(*report, copy, false);
  EXPECT_EQ(report->GetReportFolder(), copy);
  EXPECT_EQ(report->GetModified(), 0);
  EXPECT_EQ(FolderBytes(walk), walk_files) << "the report saved from is untouched";
  EXPECT_FALSE(fs::exists(walk + "/.report.lock")) << "the old folder is no longer open";
  StopProgram();

  StartAuthoring();
  ExpectReport(OpenReport(copy), copy, saved, "korvath, the copy");
  StopProgram();
  // The viewer is started with the folder, so the report is fetched with ActiveReport instead of
  // being opened by the test.
  StartViewer(copy);
  ExpectReport(ActiveReport(), copy, saved, "valdrinviewer, the copy");
  StopProgram();
  RemoveOpenReportFolder(copy);

  // The copy, changed, saved back over the report it came from.
  StartAuthoring();
  report = OpenReport(copy);
  ASSERT_NE(report, nullptr);
  views = TextViews(*report);
  ASSERT_FALSE(views.empty());
  Type(*views[0], " and more");
  // Taken before the save back. From here the two folders must differ: Walk is to hold the changed
  // texts, while the copy keeps the saved ones, which the last check of this test confirms.
  const std::multiset<std::string> changed = Texts(*report);
  SaveAs(*report, walk, true);
  EXPECT_EQ(report->GetReportFolder(), walk);
  StopProgram();
  StartAuthoring();
  ExpectReport(OpenReport(walk), walk, changed, "korvath, saved back");
  StopProgram();
  StartAuthoring();
  ExpectReport(OpenReport(copy), copy, saved, "korvath, the copy after saving back");
}

// The viewer shows a report's text and edits nothing of it: typing, BackSpace, Delete and a paste
// in its text pane leave the text as the report has it, on screen and when the viewer closes.
TEST_F(SaveAsElsewhereTest, TheViewersTextPaneTakesNoTyping) {
  const std::string walk = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(walk);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->AddTextData(VRef<VDataRTF>(report->GetReportTextData()), true), nullptr);
  ui::pump_pending();
  std::vector<VViewText*> views = TextViews(*report);
  ASSERT_FALSE(views.empty());
  Type(*views[0], "Knee flexion is late");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  const std::multiset<std::string> saved = Texts(*report);
  StopProgram();
  // Taken once the authoring program has stopped, so anything written at closing is already in it.
  // The comparison at the end is likewise made after the viewer has stopped.
  const std::map<std::string, std::string> files = FolderBytes(walk);

  StartViewer(walk);
  VValdrinViewerDoc* shown = ActiveReport();
  ASSERT_NE(shown, nullptr);
  views = TextViews(*shown);
  ASSERT_FALSE(views.empty());
  ShowUpwards(views[0]->handle());
  EXPECT_EQ(Texts(*shown), saved);
  Type(*views[0], " and more");
  Input().key(ui::vk::kBack);
  // Type leaves the caret at the end, where BackSpace has a character to remove but Delete has
  // none. Home moves it in front of text, so that Delete would show if it were accepted.
  Input().key(ui::vk::kHome);
  Input().key(ui::vk::kDelete);
  ui::set_clipboard_text("pasted");
  Input().chord(ui::vk::kControl, 'V');
  ui::pump_pending();
  EXPECT_EQ(Texts(*shown), saved) << "the viewer's text changed";
  EXPECT_EQ(shown->GetModified(), 0);
  StopProgram();
  EXPECT_EQ(FolderBytes(walk), files);
}

// Save As of one open report into the folder of another report open in the same program is
// refused: that report's window would save over the copy, or the copy over that report.
TEST_F(SaveAsElsewhereTest, TheFolderOfAnotherOpenReportIsRefused) {
  const std::string run = home().path() + "/reports/Run";
  const std::string walk = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* run_report = OpenReport(run);
  ASSERT_NE(run_report, nullptr);
  ASSERT_NE(run_report->AddTextData(VRef<VDataRTF>(run_report->GetReportTextData()), true),
            nullptr);
  ui::pump_pending();
  std::vector<VViewText*> views = TextViews(*run_report);
  ASSERT_FALSE(views.empty());
  Type(*views[0], "Running");
  ASSERT_TRUE(run_report->OnSaveDocument(std::string()));
  // Run stays open through both snapshots, which is why FolderBytes has to pass over the lock
  // file.
  const std::map<std::string, std::string> run_files = FolderBytes(run);

  VValdrinViewerDoc* walk_report = OpenReport(walk);
  ASSERT_NE(walk_report, nullptr);
  // The Save As below is sent as a command and not called on a report, so Walk must be the active
  // one for it to be the report saved.
  ASSERT_EQ(ActiveReport(), walk_report);
  ASSERT_NE(walk_report->AddTextData(VRef<VDataRTF>(walk_report->GetReportTextData()), true),
            nullptr);
  ui::pump_pending();
  views = TextViews(*walk_report);
  ASSERT_FALSE(views.empty());
  Type(*views[0], "Walking");
  const std::multiset<std::string> walk_texts = Texts(*walk_report);

  // Root and typed name together give ".../reports/Run", the folder the other report has open. The
  // prompts are queued by hand because SaveAs would expect the overwrite question or none, and
  // here the already-open message is the answer.
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .with_caption("Save Report")
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, "Run"));
      })
      .answer(plat::dlg::kIdOk);
  prompts()
      .expect_message_box(resources::ids::kShellReportAlreadyOpen)
      .answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSaveAs));

  EXPECT_EQ(FolderBytes(run), run_files) << "the other report's files are untouched";
  EXPECT_EQ(walk_report->GetReportFolder(), walk);
  EXPECT_EQ(run_report->GetReportFolder(), run);
  EXPECT_NE(walk_report->GetModified(), 0) << "the refused save leaves the changes to save";
  EXPECT_EQ(Texts(*walk_report), walk_texts);
  // Its own folder still takes it.
  ASSERT_TRUE(walk_report->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  VValdrinViewerDoc* again = OpenReport(walk);
  ASSERT_NE(again, nullptr);
  // Read by a fresh program, so "Walking" must have come from the Walk folder on disk and not from
  // the window that held it.
  EXPECT_EQ(Texts(*again), walk_texts);
}

}  // namespace
