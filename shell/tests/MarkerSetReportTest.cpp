// Marker sets (MKR files) in reports as a person meets them: a C3D trial imported through
// Data > Import File... brings the marker set its subject names from beside it; the report keeps
// a copy of the set's text, so that it shows the display sets in the authoring program and the
// viewer whatever another program has since done to the file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/PelvisTrial.h"
#include "shell/tests/BothProgramsFixture.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"

namespace marker_set_report_test {
namespace {

namespace fs = std::filesystem;
namespace et = element_type;

class MarkerSetReportTest : public shell::test::BothProgramsFixture {
 protected:
  std::string TrialFile(const std::string& name, const std::string& content) {
    return home().write_file("trials/" + name, content);
  }
  // The display sets of a trial (the first unless another is named) in the active report; null
  // when none.
  static VTreeNode* DisplaySets(int32_t trial_index = 0) {
    VValdrinViewerDoc* report = ActiveReport();
    VTreeNode* root = report != nullptr ? report->GetRoot() : nullptr;
    VTreeNode* trial = root != nullptr && root->GetChildCount() > trial_index
                           ? root->GetChild(trial_index)
                           : nullptr;
    return trial != nullptr ? trial->FindNodeOfType(et::kDisplaySets) : nullptr;
  }
  // The names of the display sets a trial shows, with their sticks' count each.
  static std::vector<std::string> SetsShown(int32_t trial_index = 0) {
    std::vector<std::string> shown;
    VTreeNode* sets = DisplaySets(trial_index);
    for (int32_t i = 0; sets != nullptr && i < sets->GetDataCount(); ++i) {
      auto* set = dynamic_cast<VDataTimeMKRDisplaySet*>(sets->GetData(i));
      if (set == nullptr) continue;
      std::vector<VData*> first;
      std::vector<VData*> second;
      set->GetStickTrajectories(first, second);
      shown.push_back(set->GetDisplayName() + " " + std::to_string(first.size()));
    }
    return shown;
  }
};

// A marker set that another program writes again, unreadably, between its import and the
// report's save: the report keeps the text its display sets were read from, and shows them from
// it in both programs, where the save kept the unreadable text and they were gone for good.
TEST_F(MarkerSetReportTest, AMarkerSetMadeUnreadableBeforeTheSaveStillShows) {
  const std::string folder = home().path() + "/reports/Walk";
  TrialFile("Pat.mkr", shell::testing::kPelvisMarkerSet);
  const std::string walk = TrialFile("Walk01.c3d", shell::testing::PelvisTrial());
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  ASSERT_NE(ImportTrialAt(walk), nullptr);
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
  // Written again with a link to a label the set does not define.
  TrialFile("Pat.mkr", "!MKR#2\r\n[Pelvis markers]\r\nLASI left front\r\nLASI, RSAI\r\n");
  ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
  EXPECT_TRUE(prompts().verify()) << "the save says nothing of the file";
  StopProgram();

  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
  // Saved again, it still keeps the text.
  ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
  StopProgram();

  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
}

// A marker set imported on its own is refused while no subject is selected in the data bar, and
// the report it was meant for stays as it was, unmodified; imported into the trial's subject, it
// shows there after a save, and after the trial is read again from its changed file, in both
// programs, its file gone from the trials' folder.
TEST_F(MarkerSetReportTest, AMarkerSetImportedAloneStaysWithItsSubjectThroughTheTrialsReload) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::string walk = TrialFile("Walk01.c3d", shell::testing::PelvisTrial(false));
  const std::string set = TrialFile("Pat.mkr", shell::testing::kPelvisMarkerSet);
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(walk);
  ASSERT_NE(trial, nullptr);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trial));
  prompts().expect_file_open().pick_files({set});
  prompts().expect_message_box().with_text("No Subject Node selected!");
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(report->GetModified(), 0);
  EXPECT_EQ(DisplaySets(), nullptr);
  EXPECT_EQ(report->GetRoot()->GetChildCount(), 1);

  VTreeNode* subject = trial->FindNodeOfType(et::kSubjectData);
  ASSERT_NE(subject, nullptr);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), subject));
  prompts().expect_file_open().pick_files({set});
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  fs::remove(set);
  fs::last_write_time(walk, fs::file_time_type::clock::now() + std::chrono::hours(1));
  StartAuthoring();
  prompts()
      .expect_message_box()
      .with_text("File has been modified! Reload?")
      .answer(plat::prompt::kAnswerYes);
  ASSERT_NE(OpenReport(folder), nullptr);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
  ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
  StopProgram();
  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
}

// A trial copied in the data bar of one report and pasted into another shows its marker set there,
// and keeps it through the other report's save, in both programs, after the first report and the
// marker set's file are gone: the copy left the display sets behind, and the pasted trial showed
// a display set without sticks or segments, for good.
TEST_F(MarkerSetReportTest, ATrialPastedIntoAnotherReportShowsItsMarkerSetThere) {
  const std::string first = home().path() + "/reports/Walk";
  const std::string second = home().path() + "/reports/Other";
  TrialFile("Pat.mkr", shell::testing::kPelvisMarkerSet);
  const std::string walk = TrialFile("Walk01.c3d", shell::testing::PelvisTrial());
  StartAuthoring();
  VValdrinViewerDoc* one = OpenReport(first);
  ASSERT_NE(one, nullptr);
  VTreeNode* trial = ImportTrialAt(walk);
  ASSERT_NE(trial, nullptr);
  ASSERT_TRUE(one->OnSaveDocument(std::string()));
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trial));
  BarCommand(VTreeDialogbar::kCmdCopy);
  VValdrinViewerDoc* two = OpenReport(second);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(two, one);
  shell::testing::ChooseAt(Input(), prompts(), shell::testing::ShownBarTree(*Bar()), {30, 8},
                           VTreeDialogbar::kCmdPaste);
  plat::ui::pump_pending();
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
  ASSERT_TRUE(two->OnSaveDocument(std::string()));
  StopProgram();

  fs::remove_all(first);
  fs::remove(home().path() + "/trials/Pat.mkr");
  StartAuthoring();
  ASSERT_NE(OpenReport(second), nullptr);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
  StopProgram();
  StartViewer(second);
  ASSERT_NE(ActiveReport(), nullptr);
  EXPECT_EQ(SetsShown(), std::vector<std::string>{"Pelvis markers 2"});
}

// The same subject's marker set of two sessions, one file name in two session folders, each
// beside its trial: the report's folder holds one copy of that name, and each trial shows its own
// set after the save, in both programs, where both showed the set of the session saved last.
TEST_F(MarkerSetReportTest, TwoSessionsMarkerSetsOfOneNameEachStayWithTheirTrial) {
  const std::string folder = home().path() + "/reports/Walk";
  home().write_file("trials/Before/Pat.mkr", shell::testing::kPelvisMarkerSet);
  const std::string before =
      home().write_file("trials/Before/Walk01.c3d", shell::testing::PelvisTrial());
  home().write_file("trials/After/Pat.mkr", "!MKR#2\r\n[Front]\r\nLASI\r\nRASI\r\nLASI, RASI\r\n");
  const std::string after =
      home().write_file("trials/After/Walk02.c3d", shell::testing::PelvisTrial());
  const auto expect_sets = [](const char* where) {
    SCOPED_TRACE(where);
    VValdrinViewerDoc* report = ActiveReport();
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->GetRoot()->GetChildCount(), 2);
    EXPECT_EQ(SetsShown(0), std::vector<std::string>{"Pelvis markers 2"});
    EXPECT_EQ(SetsShown(1), std::vector<std::string>{"Front 1"});
  };
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportTrialAt(before), nullptr);
  ASSERT_NE(ImportTrialAt(after), nullptr);
  expect_sets("imported");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  expect_sets("reopened");
  ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
  StopProgram();
  StartViewer(folder);
  expect_sets("viewer");
}

}  // namespace
}  // namespace marker_set_report_test
