// A report whose trial file (C3D) was moved away after it was saved: the report holds the trial's
// data itself, so it opens whole without asking, and a save and a reopen keep the trial, also
// once its file is back in place.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "resources/strings/FileioStrings.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"

namespace {

namespace fs = std::filesystem;

class MissingTrialFileTest : public shell::test::BothProgramsFixture {
 protected:
  // The report's trials, by name, with their marker counts.
  static std::vector<std::pair<std::string, int32_t>> Trials(VValdrinViewerDoc* report) {
    std::vector<std::pair<std::string, int32_t>> trials;
    if (report == nullptr || report->GetRoot() == nullptr) return trials;
    for (int32_t i = 0; i < report->GetRoot()->GetChildCount(); ++i) {
      VTreeNode* child = report->GetRoot()->GetChild(i);
      if (child->GetElementType() != element_type::kFile) continue;
      VTreeNode* markers = child->FindNodeOfType(element_type::kTrajectories);
      trials.emplace_back(child->GetName(false), markers ? markers->GetDataCount() : 0);
    }
    return trials;
  }
};

TEST_F(MissingTrialFileTest, AReportOpensAndSavesWholeWithItsTrialFileGone) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  // The trial's file lies in a folder of the lab's own.
  const std::string trial_file = home().path() + "/trials/Eb015pi.c3d";
  fs::create_directories(home().path() + "/trials");
  fs::copy_file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), trial_file);
  ASSERT_NE(ImportTrialAt(trial_file), nullptr);
  plat::ui::pump_pending();
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  const auto whole = Trials(report);
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_GT(whole[0].second, 0);
  StopProgram();

  // The trial's file is moved away.
  const std::string away = home().path() + "/Eb015pi.c3d";
  fs::rename(trial_file, away);

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Trials(report), whole);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  EXPECT_EQ(Trials(OpenReport(folder)), whole);
  StopProgram();

  // Its file back in place, the trial is whole again.
  fs::rename(away, trial_file);
  StartAuthoring();
  EXPECT_EQ(Trials(OpenReport(folder)), whole);
}

// The same trial file changed and imported again into its report: the trial now holds what the
// file holds, so the next open of the report does not ask to read the file once more.
TEST_F(MissingTrialFileTest, ATrialImportedAgainFromItsChangedFileIsNotOfferedAgainAtOpen) {
  const std::string folder = home().path() + "/reports/Again";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  const std::string trial_file = home().path() + "/trials/Eb015pi.c3d";
  fs::create_directories(home().path() + "/trials");
  fs::copy_file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), trial_file);
  ASSERT_NE(ImportTrialAt(trial_file), nullptr);
  plat::ui::pump_pending();
  // The file is written again later (its time moves on), and imported again.
  fs::last_write_time(trial_file, fs::last_write_time(trial_file) + std::chrono::seconds(30));
  ASSERT_NE(ImportTrialAt(trial_file), nullptr);
  plat::ui::pump_pending();
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  const auto whole = Trials(report);
  ASSERT_EQ(whole.size(), 1u);
  StopProgram();

  // Opened again, nothing is asked; the question comes only once the file changes after that.
  StartAuthoring();
  EXPECT_EQ(Trials(OpenReport(folder)), whole);
  EXPECT_TRUE(prompts().verify());
  StopProgram();
  fs::last_write_time(trial_file, fs::last_write_time(trial_file) + std::chrono::seconds(30));
  StartAuthoring();
  prompts().expect_message_box(resources::ids::kImportFileModified).answer(plat::prompt::kAnswerNo);
  EXPECT_EQ(Trials(OpenReport(folder)), whole);
  EXPECT_TRUE(prompts().verify());
}

}  // namespace
