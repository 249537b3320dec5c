// Edits a person makes through the data bar on the walk with left and right gait events are the
// report's changes: closing the report asks to save each of them, and the saved report brings it
// back. A context renamed takes the objects that go with it by its name along (an object the
// person put into it, as well as the trial's own), in both programs; the name of another context
// of the trial is refused.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VData.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgAverageWithinTrial.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/DataBarStrings.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VDlgNonModal.h"

namespace databar::test::edits_saved {
namespace {

namespace et = element_type;
namespace ids = resources::ids;
using WithinTrial = VDlgAverageWithinTrial;

constexpr uint32_t kEnterTextDialog = 152;
constexpr const char* kEnterTextEdit = "1026";
// The trial names a model file that is not beside it; the import says so.
constexpr uint32_t kFilesNotImported = 53113;
constexpr const char* kWalk = "c3d/CGM24_Walking01.c3d";
// The walk's contexts, in the order of its Events folder: the Context pop-up numbers them so.
constexpr uint32_t kLeftContext = 1;
constexpr uint32_t kRightContext = 2;

VTreeNode* FindFolder(VTreeNode* folder, const std::string& name) {
  if (folder->GetDisplayName() == name) return folder;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VTreeNode* found = FindFolder(folder->GetChild(i), name)) return found;
  }
  return nullptr;
}

VData* FindObject(VTreeNode* folder, const std::string& name) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    if (folder->GetData(i)->GetDisplayName() == name) return folder->GetData(i);
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VData* found = FindObject(folder->GetChild(i), name)) return found;
  }
  return nullptr;
}

// The context an object goes with, by its name; "none" without one.
std::string ContextOf(VTreeNode* root, const std::string& object) {
  VData* data = FindObject(root, object);
  if (data == nullptr) return "no " + object;
  VEventContext* context = data->GetEventContext();
  return context != nullptr ? context->GetDisplayName() : "none";
}

class EditsAskToBeSavedTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    StartAuthoring();
    ASSERT_NE(NewReport("Walk"), nullptr);
    folder_ = ActiveReport()->GetReportFolder();
    prompts().expect_message_box(kFilesNotImported).answer(plat::prompt::kAnswerOk);
    trial_ = ImportSample(kWalk);
    ASSERT_NE(trial_, nullptr);
    plat::ui::pump_pending();
  }

  // The folder's command chosen in its menu in the data bar, as `then` answers what it asks.
  void ChooseInFolderMenu(VTreeNode* folder, uint32_t command,
                          const std::function<void()>& then = {}) {
    ASSERT_TRUE(ClickFolder(folder));
    prompts().expect_popup_menu().with_item(command).choose(command);
    if (then) then();
    RightClickBarSelection();
  }
  // File > Close asks to save, and Yes saves; the report opened again, or null.
  VValdrinViewerDoc* CloseSavingAndOpenAgain() {
    prompts().expect_message_box(plat::fw::kIdAskToSave).answer(plat::prompt::kAnswerYes);
    if (!Choose(plat::fw::cmd::kFileClose)) return nullptr;
    if (ActiveReport() != nullptr) {
      ADD_FAILURE() << "the report stayed open";
      return nullptr;
    }
    VValdrinViewerDoc* again = OpenReport(folder_);
    if (again != nullptr) trial_ = again->GetRoot()->GetChild(0);
    return again;
  }

  std::string folder_;
  VTreeNode* trial_ = nullptr;
};

TEST_F(EditsAskToBeSavedTest, ARenamedContextTakesItsObjectsAlongInBothPrograms) {
  // The person puts the pelvis's origin, a marker of no side, into the left context.
  SelectRows({FindObject(trial_, "PELO")});
  BarCommand(VTreeDialogbar::kCmdFirstContext + kLeftContext);
  ASSERT_EQ(ContextOf(trial_, "PELO"), "Left");
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));

  VTreeNode* left = FindFolder(trial_, "Left");
  ASSERT_NE(left, nullptr);
  // The other context's name is refused: the objects of both would go with one of them.
  ChooseInFolderMenu(left, VTreeDialogbar::kCmdContextName, [this] {
    prompts()
        .expect_dialog(kEnterTextDialog)
        .set_field(kEnterTextEdit, "Right")
        .answer(plat::dlg::kIdOk);
    prompts().expect_message_box(ids::kDataBarNameNotUnique).answer(plat::prompt::kAnswerOk);
    prompts()
        .expect_dialog(kEnterTextDialog)
        .set_field(kEnterTextEdit, "Links")
        .answer(plat::dlg::kIdOk);
  });
  EXPECT_EQ(left->GetDisplayName(), "Links");
  ASSERT_NE(FindFolder(trial_, "Right"), nullptr);
  EXPECT_EQ(ContextOf(trial_, "PELO"), "Links") << "the person's object fell back";
  EXPECT_EQ(ContextOf(trial_, "LKneeAngles"), "Links");
  EXPECT_EQ(ContextOf(trial_, "RKneeAngles"), "Right");

  ASSERT_NE(CloseSavingAndOpenAgain(), nullptr);
  EXPECT_NE(FindFolder(trial_, "Links"), nullptr);
  EXPECT_EQ(FindFolder(trial_, "Left"), nullptr);
  for (const char* object : {"PELO", "LKneeAngles"}) {
    EXPECT_EQ(ContextOf(trial_, object), "Links") << object;
  }
  StopProgram();

  StartViewer(folder_);
  VValdrinViewerDoc* shown = ActiveReport();
  ASSERT_NE(shown, nullptr);
  for (const char* object : {"PELO", "LKneeAngles"}) {
    EXPECT_EQ(ContextOf(shown->GetRoot(), object), "Links") << object;
  }
}

// Each edit, made on the saved report, is asked about when the report closes and is kept by the
// save.
TEST_F(EditsAskToBeSavedTest, EachEditIsAskedAboutWhenTheReportClosesAndKept) {
  // The within-trial average of the angles over 51 points, and a constant of the walker's.
  ChooseInFolderMenu(trial_, VTreeNode::kCommandAverageWithinTrial, [this] {
    prompts().expect_dialog(WithinTrial::kTemplateId).drive([](plat::dlg::DialogDriver& dialog) {
      EXPECT_TRUE(dialog.set_check(3, true));
      EXPECT_TRUE(dialog.set_text(WithinTrial::kSamplePointsControl, "51"));
      EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
    });
  });
  ChooseInFolderMenu(trial_->FindNodeOfType(et::kSubjectData), ids::kCommandAddConstant);
  ASSERT_EQ(VDlgNonModal::OpenCount(), 1u);
  {
    plat::dlg::DialogDriver dialog(*VDlgNonModal::GetOpen(0));
    ASSERT_TRUE(dialog.set_text(1077, "Leg Length"));
    ASSERT_TRUE(dialog.set_text(1325, "10"));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
  }
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  auto averaged = [this] {
    return dynamic_cast<VTreeNodeAveraged*>(FindFolder(trial_, "Averaged"));
  };
  ASSERT_NE(averaged(), nullptr);
  ASSERT_EQ(averaged()->GetPointCount(), 51u);

  struct Case {
    const char* edit;
    std::function<void()> make;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"an object put into another context",
       [this] {
         SelectRows({FindObject(trial_, "PELO")});
         BarCommand(VTreeDialogbar::kCmdFirstContext + kRightContext);
       },
       [this] { EXPECT_EQ(ContextOf(trial_, "PELO"), "Right"); }},
      {"the averaging's settings changed",
       [this, &averaged] {
         ChooseInFolderMenu(trial_, VTreeNode::kCommandAverageWithinTrial, [this] {
           prompts().expect_dialog(WithinTrial::kTemplateId).drive([](plat::dlg::DialogDriver& d) {
             EXPECT_TRUE(d.set_text(WithinTrial::kSamplePointsControl, "21"));
             EXPECT_TRUE(d.click(plat::dlg::kIdOk));
           });
         });
         EXPECT_EQ(averaged()->GetPointCount(), 21u);
       },
       [&averaged] {
         ASSERT_NE(averaged(), nullptr);
         EXPECT_EQ(averaged()->GetPointCount(), 21u);
       }},
      {"the average's deviations ignored",
       [this, &averaged] {
         ChooseInFolderMenu(averaged(), VTreeNodeAveraged::kCommandIgnoreStdev);
       },
       [&averaged] {
         ASSERT_NE(averaged(), nullptr);
         EXPECT_EQ(averaged()->GetIgnoreStdev(), 1);
         EXPECT_EQ(averaged()->GetElementType(), 41u);
       }},
      {"an expression typed into the expression box",
       [this] {
         SelectRows({FindObject(trial_, "Leg Length")});
         const plat::Handle box =
             plat::ui::child_by_id(Bar()->handle(), VTreeDialogbar::kExpressionBoxId);
         ASSERT_EQ(Bar()->GetExpressionBoxText(), "10");
         Input().click(box, {4, 4});
         Input().key(plat::ui::vk::kEnd);
         Input().key(plat::ui::vk::kBack);
         Input().key(plat::ui::vk::kBack);
         Input().type("12");
         // Leaving the box applies it.
         ASSERT_TRUE(ClickFolder(trial_));
         auto* constant = dynamic_cast<VDataExpressionValue*>(FindObject(trial_, "Leg Length"));
         ASSERT_NE(constant, nullptr);
         EXPECT_EQ(constant->GetExpression(), "12");
       },
       [this] {
         auto* constant = dynamic_cast<VDataExpressionValue*>(FindObject(trial_, "Leg Length"));
         ASSERT_NE(constant, nullptr);
         EXPECT_EQ(constant->GetExpression(), "12");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    c.make();
    if (HasFatalFailure()) return;
    ASSERT_NE(CloseSavingAndOpenAgain(), nullptr);
    c.check();
  }
}

}  // namespace
}  // namespace databar::test::edits_saved
