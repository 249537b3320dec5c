// The model editors in the running authoring program, on the walker's trial with her marker set
// and her subject model loaded through File > Load Subject Model: what a person adds or changes
// through the data bar's commands and the editors is what File > Save Subject Model writes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTreeNodeSubject.h"
#include "fileio/VFileManager.h"
#include "modeldialogs/VDlgEditMuscle.h"
#include "modeldialogs/VDlgEditWrapObject.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/TestData.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/VMainFrame.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataWrapObject.h"
#include "views/VDlgNonModal.h"

namespace {

namespace et = element_type;
namespace ids = resources::ids;
namespace prompt = plat::prompt;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ModelEditingOnATrialTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    ASSERT_NE(NewReport("Walk"), nullptr);
    VTreeNode* trial = ImportTrial("model/Walk.c3d");
    ASSERT_NE(trial, nullptr);
    for (int32_t i = 0; i < trial->GetChildCount() && !jane_; ++i)
      jane_ = dynamic_cast<VTreeNodeSubject*>(trial->GetChild(i));
    ASSERT_NE(jane_, nullptr);
    ASSERT_TRUE(ClickFolder(jane_));
    ASSERT_TRUE(ImportFile(plat::testkit::test_data_path("model/Jane.mkr")));

    // File > Load Subject Model... with a copy of her model file: Yes to replacing the
    // skeleton her marker set made, No to scaling.
    model_path_ = home().write_file("Jane.qsk", plat::testkit::read_test_data("model/Jane.qsk"));
    ASSERT_TRUE(ClickFolder(jane_));
    prompts().expect_file_open().pick_file(model_path_);
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    prompts().expect_message_box(ids::kModelScaleQuestion).answer(prompt::kAnswerNo);
    ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
    ASSERT_TRUE(prompts().verify());
    muscles_ = jane_->FindNodeOfType(et::kMuscles);
    ASSERT_NE(muscles_, nullptr);
  }

  VTreeDialogbar& Bar() { return *app_->GetMainFrame()->GetTreeDialogbar(); }
  bool ClickFolder(VTreeNode* folder,
                   std::source_location where = std::source_location::current()) {
    return shell::testing::ClickBarFolder(Input(), Bar(), folder, where);
  }
  // The command of the folder's menu, as a right click on its item in the bar's tree opens it.
  void ChooseOnFolder(VTreeNode* folder, uint32_t command) {
    ASSERT_TRUE(ClickFolder(folder));
    shell::testing::ChooseOnBarSelection(Input(), prompts(), Bar(), command);
  }
  // The command of the row's menu, as a right click on the element's selected row opens it.
  void ChooseOnRow(VData* element, uint32_t command) {
    ASSERT_TRUE(shell::testing::SelectBarRows(Input(), Bar(), {element}));
    shell::testing::ChooseOnBarSelection(Input(), prompts(), Bar(), command);
  }
  static VDlgNonModal* OpenEditor() {
    return VDlgNonModal::OpenCount() == 1 ? VDlgNonModal::GetOpen(0) : nullptr;
  }
  // File > Save Subject Model on Jane: the file she was loaded from, as written.
  std::string SaveModel() {
    EXPECT_TRUE(ClickFolder(jane_));
    EXPECT_TRUE(Choose(VFileManager::kCommandSaveSubjectModel));
    return ReadFile(model_path_);
  }

  VTreeNode* jane_ = nullptr;
  VTreeNode* muscles_ = nullptr;
  std::string model_path_;
};

// A muscle added without the segments it runs between could not be read back from her model
// file: its editor refuses OK until both are chosen, and the muscle it makes is saved.
TEST_F(ModelEditingOnATrialTest, AMuscleAddedThroughItsEditorIsSavedWithHerModel) {
  ChooseOnFolder(muscles_, ids::kCommandAddMuscle);
  ASSERT_NE(OpenEditor(), nullptr);
  {
    plat::dlg::DialogDriver dialog(*OpenEditor());
    ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kNameControl, "LPsoas"));
    prompts()
        .expect_message_box(ids::kMuscleSegmentMissing)
        .with_text("Please choose the origin and insertion segments of the muscle!")
        .answer(prompt::kAnswerOk);
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    ASSERT_TRUE(prompts().verify());
    ASSERT_TRUE(dialog.is_open());
    ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kOriginSegmentControl, "Pelvis"));
    ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kInsertionSegmentControl, "LFemur"));
    ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kInsertionControls[2], "0.3"));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    EXPECT_FALSE(dialog.is_open());
  }
  auto* psoas = dynamic_cast<VDataMuscle*>(muscles_->FindData("LPsoas", false, false));
  ASSERT_NE(psoas, nullptr);
  EXPECT_FALSE(psoas->IsNew());

  const std::string saved = SaveModel();
  const size_t at = saved.find("NAME=\"LPsoas\"");
  ASSERT_NE(at, std::string::npos) << saved;
  const size_t start = saved.rfind('<', at);
  const std::string element = saved.substr(start, saved.find('>', at) - start);
  EXPECT_NE(element.find("ORIGIN-SEGMENT=\"Pelvis\""), std::string::npos) << element;
  EXPECT_NE(element.find("INSERTION-SEGMENT=\"LFemur\""), std::string::npos) << element;
  EXPECT_NE(element.find("INSERTION-POSITION=\"0 0 0.3"), std::string::npos) << element;
}

// Renaming a muscle or a wrap object in its editor renames it: its row, the saved model file
// and the muscles that run over the wrap object all take the new name. A name another element of
// the folder has is made unique, and the person is told.
TEST_F(ModelEditingOnATrialTest, ANameChangedInTheEditorIsTheElementsName) {
  auto* gluteus = dynamic_cast<VDataMuscle*>(muscles_->FindData("LGluteusMaximus", false, false));
  ASSERT_NE(gluteus, nullptr);
  const struct {
    const char* typed;
    const char* kept;
  } renames[] = {{"LGluteusMedius", "LGluteusMedius"}, {"LGastrocnemius", "LGastrocnemius1"}};
  for (const auto& rename : renames) {
    ChooseOnRow(gluteus, ids::kCommandEditMuscle);
    ASSERT_NE(OpenEditor(), nullptr);
    plat::dlg::DialogDriver dialog(*OpenEditor());
    ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kNameControl, rename.typed));
    if (std::string(rename.typed) != rename.kept) {
      prompts()
          .expect_message_box()
          .with_text(std::string("Changed name from '") + rename.typed + "' to '" + rename.kept +
                     "'")
          .answer(prompt::kAnswerOk);
    }
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    ASSERT_TRUE(prompts().verify());
    EXPECT_EQ(gluteus->GetDisplayName(), rename.kept);
    ASSERT_TRUE(ClickFolder(muscles_));
    EXPECT_GE(Bar().FindRow(rename.kept), 0) << rename.kept;
  }

  VTreeNode* wraps = jane_->FindNodeOfType(et::kWrapObjects);
  ASSERT_NE(wraps, nullptr);
  auto* cylinder = dynamic_cast<VDataWrapObject*>(wraps->FindData("LKneeCylinder", false, false));
  ASSERT_NE(cylinder, nullptr);
  ChooseOnRow(cylinder, ids::kCommandEditWrapObject);
  ASSERT_NE(OpenEditor(), nullptr);
  {
    plat::dlg::DialogDriver dialog(*OpenEditor());
    ASSERT_TRUE(dialog.set_text(VDlgEditWrapObject::kNameControl, "LKneeRoller"));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
  }
  EXPECT_EQ(cylinder->GetDisplayName(), "LKneeRoller");

  const std::string saved = SaveModel();
  EXPECT_NE(saved.find("NAME=\"LGastrocnemius1\""), std::string::npos);
  EXPECT_EQ(saved.find("LGluteus"), std::string::npos);
  EXPECT_NE(saved.find("NAME=\"LKneeRoller\""), std::string::npos);
  EXPECT_NE(saved.find("WRAP-OBJECTS=\"LKneeRoller\""), std::string::npos);
  EXPECT_EQ(saved.find("LKneeCylinder"), std::string::npos);
}

// A segment deleted in the data bar while a wrap object's and a muscle's editor are open beside
// the report, and then chosen in their segment lists as those still show it: the element takes no
// segment rather than one that is no more, each editor asks for a segment again, and the model
// file names only the segments the report still holds. The editors stay over the main window
// while the person works in the data bar.
TEST_F(ModelEditingOnATrialTest, ASegmentDeletedWhileEditorsAreOpenIsNotTakenFromTheirLists) {
  VTreeNode* wraps = jane_->FindNodeOfType(et::kWrapObjects);
  ASSERT_NE(wraps, nullptr);
  auto* cylinder = dynamic_cast<VDataWrapObject*>(wraps->FindData("LKneeCylinder", false, false));
  auto* gluteus = dynamic_cast<VDataMuscle*>(muscles_->FindData("LGluteusMaximus", false, false));
  ASSERT_NE(cylinder, nullptr);
  ASSERT_NE(gluteus, nullptr);
  ChooseOnRow(cylinder, ids::kCommandEditWrapObject);
  ChooseOnRow(gluteus, ids::kCommandEditMuscle);
  ASSERT_EQ(VDlgNonModal::OpenCount(), 2u);
  VDlgNonModal* wrap_editor = VDlgNonModal::GetOpen(0);
  VDlgNonModal* muscle_editor = VDlgNonModal::GetOpen(1);

  // Her right leg, which nothing of her model lies on, deleted in the data bar.
  VTreeNode* femur = jane_->FindNode("RFemur", true);
  ASSERT_NE(femur, nullptr);
  ASSERT_EQ(femur->GetElementType(), et::kSegment);
  ChooseOnFolder(femur, VTreeDialogbar::kCmdDelete);
  ASSERT_EQ(jane_->FindNode("RFemur", true), nullptr);

  // The muscle's editor, opened last, lies over the wrap object's.
  {
    plat::dlg::DialogDriver dialog(*muscle_editor);
    ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kInsertionSegmentControl, "RFoot"));
    EXPECT_EQ(gluteus->GetInsertionSegment(), nullptr);
    prompts().expect_message_box(ids::kMuscleSegmentMissing).answer(prompt::kAnswerOk);
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    ASSERT_TRUE(prompts().verify());
    ASSERT_TRUE(dialog.is_open());
    ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kInsertionSegmentControl, "LTibia"));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    EXPECT_FALSE(dialog.is_open());
  }

  {
    plat::dlg::DialogDriver dialog(*wrap_editor);
    ASSERT_TRUE(dialog.select_text(VDlgEditWrapObject::kSegmentControl, "RTibia"));
    EXPECT_EQ(cylinder->GetSegment(), nullptr);
    prompts().expect_message_box(ids::kWrapSegmentMissing).answer(prompt::kAnswerOk);
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    ASSERT_TRUE(prompts().verify());
    ASSERT_TRUE(dialog.is_open());
    ASSERT_TRUE(dialog.select_text(VDlgEditWrapObject::kSegmentControl, "LTibia"));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    EXPECT_FALSE(dialog.is_open());
  }
  const std::string saved = SaveModel();
  for (const char* name : {"LKneeCylinder", "LGluteusMaximus"}) {
    const size_t at = saved.find(std::string("NAME=\"") + name + "\"");
    ASSERT_NE(at, std::string::npos) << name << "\n" << saved;
    const size_t start = saved.rfind('<', at);
    const std::string element = saved.substr(start, saved.find('>', at) - start);
    EXPECT_NE(element.find("SEGMENT=\"LTibia\""), std::string::npos) << element;
  }
  EXPECT_EQ(saved.find("RTibia"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("RFoot"), std::string::npos) << saved;
}

// Cancel gives a wrap object and a muscle back what they had when their editors opened, but only
// what the report still holds: both moved onto her right thigh and kept, then reopened and moved
// back to the left, her right leg deleted in the data bar meanwhile and the editors cancelled.
// They stay on the left thigh rather than take a segment that is no more, and her model is still
// saved whole.
TEST_F(ModelEditingOnATrialTest, CancelAfterTheirFormerSegmentWasDeletedKeepsThemOnOneStillThere) {
  VTreeNode* wraps = jane_->FindNodeOfType(et::kWrapObjects);
  ASSERT_NE(wraps, nullptr);
  auto* cylinder = dynamic_cast<VDataWrapObject*>(wraps->FindData("LKneeCylinder", false, false));
  auto* gluteus = dynamic_cast<VDataMuscle*>(muscles_->FindData("LGluteusMaximus", false, false));
  ASSERT_NE(cylinder, nullptr);
  ASSERT_NE(gluteus, nullptr);
  const struct {
    VData* element;
    uint32_t command;
    int32_t segment_control;
  } edits[] = {{cylinder, ids::kCommandEditWrapObject, VDlgEditWrapObject::kSegmentControl},
               {gluteus, ids::kCommandEditMuscle, VDlgEditMuscle::kInsertionSegmentControl}};
  for (const auto& edit : edits) {
    ChooseOnRow(edit.element, edit.command);
    ASSERT_NE(OpenEditor(), nullptr);
    plat::dlg::DialogDriver dialog(*OpenEditor());
    ASSERT_TRUE(dialog.select_text(edit.segment_control, "RFemur"));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    ASSERT_FALSE(dialog.is_open());
  }
  EXPECT_EQ(cylinder->GetSegment(), gluteus->GetInsertionSegment());
  ASSERT_NE(cylinder->GetSegment(), nullptr);

  std::vector<VDlgNonModal*> editors;
  for (const auto& edit : edits) {
    ChooseOnRow(edit.element, edit.command);
    ASSERT_EQ(VDlgNonModal::OpenCount(), editors.size() + 1);
    editors.push_back(VDlgNonModal::GetOpen(editors.size()));
    plat::dlg::DialogDriver dialog(*editors.back());
    ASSERT_TRUE(dialog.select_text(edit.segment_control, "LFemur"));
  }
  VTreeNode* femur = jane_->FindNode("RFemur", true);
  ASSERT_NE(femur, nullptr);
  ChooseOnFolder(femur, VTreeDialogbar::kCmdDelete);
  ASSERT_EQ(jane_->FindNode("RFemur", true), nullptr);
  // The muscle's editor, opened last, lies over the wrap object's.
  for (auto editor = editors.rbegin(); editor != editors.rend(); ++editor) {
    plat::dlg::DialogDriver dialog(**editor);
    ASSERT_TRUE(dialog.click(plat::dlg::kIdCancel));
    EXPECT_FALSE(dialog.is_open());
  }
  VTreeNode* left = jane_->FindNode("LFemur", true);
  ASSERT_NE(dynamic_cast<VTreeNodeSegment*>(left), nullptr);
  EXPECT_EQ(cylinder->GetSegment(), static_cast<VTreeNodeSegment*>(left)->GetSegmentData());
  EXPECT_EQ(gluteus->GetInsertionSegment(), cylinder->GetSegment());

  const std::string saved = SaveModel();
  for (const char* name : {"LKneeCylinder", "LGluteusMaximus"}) {
    const size_t at = saved.find(std::string("NAME=\"") + name + "\"");
    ASSERT_NE(at, std::string::npos) << name << "\n" << saved;
    const size_t start = saved.rfind('<', at);
    const std::string element = saved.substr(start, saved.find('>', at) - start);
    EXPECT_NE(element.find("SEGMENT=\"LFemur\""), std::string::npos) << element;
  }
  EXPECT_EQ(saved.find("RFemur"), std::string::npos) << saved;
}

}  // namespace
