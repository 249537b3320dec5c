// A trial cut from one report's data bar while another report is open: pasted into the other
// report, it stays in both once the first is closed without saving (the first as last saved, the
// second with every frame of the trial); and a text field showing one of its markers reads "No
// data" once it is cut and its values again after Edit > Undo, also when the report is opened
// again.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Keys.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlinkRegister.h"
#include "views/VVisualiseData.h"

namespace databar::test {
namespace {

constexpr uint32_t kEditUndo = 57643;

class CutBetweenReportsTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    StartAuthoring();
    ASSERT_NE(NewReport("Walk"), nullptr);
    trial_ = ImportSample();
    ASSERT_NE(trial_, nullptr);
  }
  // The names of the report's trials.
  static std::vector<std::string> TrialNames(VValdrinViewerDoc& report) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < report.GetRoot()->GetChildCount(); ++i) {
      VTreeNode* folder = report.GetRoot()->GetChild(i);
      if (folder->GetElementType() == 1) names.push_back(folder->GetDisplayName());
    }
    return names;
  }
  std::string FieldTexts() {
    std::map<uint32_t, std::string> texts;
    ActiveReport()->GetHyperlinkRegister()->CollectTextFieldTexts(texts, false);
    std::string all;
    for (const auto& [id, text] : texts) all += text + "\n";
    return all;
  }
  void SaveStopAndStart() {
    ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
    StopProgram();
    StartAuthoring();
  }

  VTreeNode* trial_ = nullptr;
};

TEST_F(CutBetweenReportsTest, ATrialPastedIntoTheOtherReportStaysWhenTheFirstIsClosedUnsaved) {
  VValdrinViewerDoc* first = ActiveReport();
  const std::string first_folder = first->GetReportFolder();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  const std::vector<std::string> saved = TrialNames(*first);
  ASSERT_EQ(saved.size(), 1u);
  const int32_t frames = FindSeries(trial_, "RFT1")->GetValueCount();
  ASSERT_GT(frames, 1);
  ASSERT_TRUE(ClickFolder(trial_));
  BarCommand(VTreeDialogbar::kCmdCut);
  trial_ = nullptr;

  VValdrinViewerDoc* second = NewReport("Other");
  ASSERT_NE(second, nullptr);
  const std::string second_folder = second->GetReportFolder();
  const plat::Handle tree = Bar()->GetCurrentTree()->handle();
  ShowUpwards(tree);
  Input().click(tree, {30, 30});
  Key(plat::ui::vk::kControl, 'V');
  ASSERT_EQ(TrialNames(*second), saved);

  BringToFront(*first);
  prompts().expect_message_box(plat::fw::kIdAskToSave).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), second);
  SaveStopAndStart();

  VValdrinViewerDoc* reopened = OpenReport(first_folder);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(TrialNames(*reopened), saved) << "the unsaved cut reached the first report's file";
  reopened = OpenReport(second_folder);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(TrialNames(*reopened), saved);
  VDataTimeSeries* pasted = FindSeries(reopened->GetRoot(), "RFT1");
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetValueCount(), frames);
}

TEST_F(CutBetweenReportsTest, AFieldOfACutMarkerReadsItsValuesAgainAfterUndo) {
  SelectRows({FindSeries(trial_, "RFT1")});
  BarCommand(VVisualiseDataText::kDisplayValue);
  const std::string values = FieldTexts();
  ASSERT_NE(values.find('['), std::string::npos) << values;
  ASSERT_TRUE(ClickFolder(trial_));
  BarCommand(VTreeDialogbar::kCmdCut);
  EXPECT_EQ(FieldTexts(), "No data\n");
  ASSERT_TRUE(Choose(kEditUndo));
  EXPECT_EQ(FieldTexts(), values);

  const std::string folder = ActiveReport()->GetReportFolder();
  SaveStopAndStart();
  ASSERT_NE(OpenReport(folder), nullptr);
  EXPECT_EQ(FieldTexts(), values);
}

}  // namespace
}  // namespace databar::test
