// The viewer beside the authoring program, as a person meets the two: a report exported as one
// packed file and saved again since, read in the viewer from its folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/VViewText.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

class ViewerSecondLookTest : public shell::test::BothProgramsFixture {
 protected:
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static VViewText* TextPane(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) return text;
    }
    return nullptr;
  }
  // The names of the folders under the report's root, in order.
  static std::vector<std::string> Trials(VValdrinViewerDoc& report) {
    std::vector<std::string> names;
    VTreeNode* root = report.GetRoot();
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i)
      names.push_back(root->GetChild(i)->GetName(false));
    return names;
  }
};

// A protected export leaves the packed file in the report's folder beside the report's own pair.
// The person goes on with the report in the authoring program and saves it: the viewer, given the
// report's folder, shows that save, not the packed file of the export before it.
TEST_F(ViewerSecondLookTest, AReportSavedAfterAProtectedExportOpensInTheViewerAsLastSaved) {
  const std::string program = VPreferences::Instance().GetProgramFolder();
  WriteFile(program + "/valdrinviewer", "viewer program");
  const std::string exports = home().path() + "/exports";
  fs::create_directories(exports);
  const std::string folder = home().path() + "/reports/Walk";

  StartAuthoring();
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->GetReportFolder(), folder);
  ShowUpwards(report->GetFrame()->handle());
  ASSERT_NE(ImportTrialAt(), nullptr);
  // The report's text kept inside the report, as a protected export asks.
  VViewText* text = TextPane(*report);
  ASSERT_NE(text, nullptr);
  PaneCommand(*text, VViewText::kCommandSaveAsRtfFile);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdProtectExportedReport));
  ASSERT_NE(VPreferences::Instance().protect_exported_report, 0);
  VPreferences::Instance().default_import_folder = exports;
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .with_caption("Export Report to Directory")
      .answer(plat::dlg::kIdOk);
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdExportUncompressed));
  ASSERT_TRUE(fs::exists(folder + "/Walk.vd"));
  ASSERT_TRUE(fs::exists(exports + "/Walk/Walk.vd"));
  const std::vector<std::string> exported = Trials(*report);
  ASSERT_FALSE(exported.empty());

  // A second walk, and the report saved.
  ASSERT_NE(ImportTrialAt(plat::testkit::test_data_path("c3d/Eb015pr.c3d")), nullptr);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  const std::vector<std::string> saved = Trials(*report);
  ASSERT_EQ(saved.size(), exported.size() + 1) << ::testing::PrintToString(saved);
  StopProgram();

  StartViewer(folder);
  VValdrinViewerDoc* shown = ActiveReport();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Trials(*shown), saved);
  StopProgram();

  // The export itself is the packed file, as it was exported.
  StartViewer(exports + "/Walk");
  shown = ActiveReport();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Trials(*shown), exported);
}

}  // namespace
