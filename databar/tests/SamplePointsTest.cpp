// The number of sample points that the averaging dialogs take: a cycle's average runs from its 0
// to its 100 percent, so a number below two is refused where it is typed, the dialog stays open
// with its message, and Cancel then leaves the report and the preferences as they were. Before,
// OK made an averaged folder of no point at all (a negative number was taken as none), whose
// curves were empty without a word.

#include <gtest/gtest.h>

#include <string>

#include "databar/tests/DataBarFixture.h"
#include "datamodel/VTreeNode.h"
#include "platform/dlg/DataExchange.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/ScriptedProvider.h"
#include "prefs/dialogs/VDlgAverageData.h"
#include "prefs/dialogs/VDlgAverageWithinTrial.h"
#include "prefstore/VPreferences.h"
#include "shell/VValdrinViewerDoc.h"

namespace databar::test {
namespace {

using plat::dlg::DialogDriver;

constexpr uint32_t kCommandAverage = 33004;
const char* const kRefused[] = {"0", "-1", "1"};

class SamplePointsTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    StartAuthoring();
    ASSERT_NE(NewReport("Gait"), nullptr);
    first_ = ImportSample("c3d/Eb015pi.c3d");
    ASSERT_NE(first_, nullptr);
    ASSERT_NE(ImportSample("c3d/Eb015si.c3d"), nullptr);
    VPreferences::Instance().average_sample_points = 51;
  }
  // Each refused number typed and OK clicked: the message, and the dialog still open; then
  // Cancel (the button `cancel`).
  void TypeRefusedNumbersThenCancel(DialogDriver& dialog, int32_t control, int32_t cancel) {
    for (const char* points : kRefused) {
      SCOPED_TRACE(points);
      EXPECT_TRUE(dialog.set_text(control, points));
      prompts().expect_message_box(plat::dlg::kIdParseIntRange).answer(plat::prompt::kAnswerOk);
      EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      EXPECT_TRUE(dialog.is_open()) << "OK took " << points << " sample points";
    }
    EXPECT_TRUE(dialog.click(cancel));
  }

  VTreeNode* first_ = nullptr;
};

TEST_F(SamplePointsTest, AverageWithinTrialRefusesFewerThanTwo) {
  ASSERT_TRUE(ClickFolder(first_));
  prompts().expect_dialog(VDlgAverageWithinTrial::kTemplateId).drive([this](DialogDriver& dialog) {
    TypeRefusedNumbersThenCancel(dialog, VDlgAverageWithinTrial::kSamplePointsControl,
                                 VDlgAverageWithinTrial::kCancelButton);
  });
  BarCommand(VTreeNode::kCommandAverageWithinTrial);
  EXPECT_EQ(first_->FindNode("Averaged", false), nullptr) << "the averaged folder was made";
}

TEST_F(SamplePointsTest, AverageDataRefusesFewerThanTwo) {
  prompts().expect_dialog(VDlgAverageData::kTemplateId).drive([this](DialogDriver& dialog) {
    EXPECT_TRUE(dialog.click(VDlgAverageData::kCreateButton));
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(dialog.select(VDlgAverageData::kAvailableList, 0));
      EXPECT_TRUE(dialog.click(VDlgAverageData::kAddButton));
    }
    TypeRefusedNumbersThenCancel(dialog, VDlgAverageData::kSamplePointsControl,
                                 plat::dlg::kIdCancel);
  });
  prompts().expect_dialog(152).set_field("1026", "Mean").answer(plat::prompt::kDialogOk);
  Choose(kCommandAverage);
  EXPECT_EQ(ActiveReport()->GetRoot()->FindNode("Mean", true), nullptr);
  EXPECT_EQ(VPreferences::Instance().average_sample_points, 51);
}

}  // namespace
}  // namespace databar::test
