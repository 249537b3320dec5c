// "Scale Kinematic Model" of a subject's Skeleton folder in the running authoring program: the
// C3D sample imported, two bones of an MKR marker set made into the subject's model as the trial
// import does, and the command chosen from the skeleton's menu in the data bar fits each
// segment's size to the trial's poses, once: on the scaled model, and where there is no model, the
// error log says why.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VInterface.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTreeNodeSubject.h"
#include "fileio/VFileManager.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataSegment.h"

namespace databar::test {
namespace {

namespace et = element_type;

class ScaleModelTest : public DataBarFixture {
 protected:
  // Chooses the command from the folder's menu in the data bar; `dialog` is a dialog the command
  // is expected to open, 0 for none.
  void Choose(VTreeNode* folder, uint32_t command, int32_t dialog = 0) {
    ASSERT_TRUE(ClickFolder(folder));
    prompts().expect_popup_menu().with_item(command).choose(command);
    if (dialog) prompts().expect_dialog(dialog).answer(plat::prompt::kDialogOk);
    RightClickBarSelection();
  }

  static double SizeOf(VTreeNode& segment_folder) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(&segment_folder);
    auto* segment = folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
    VDoubleGaussian size;
    if (segment) segment->GetSize(size);
    return size.GetMean();
  }
};

TEST_F(ScaleModelTest, TheSkeletonsMenuScalesTheModelOnceToTheTrialsPoses) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Scale");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  VRef<VTreeNode> trajectories(trial->FindNodeOfType(et::kTrajectories));
  ASSERT_NE(trajectories.get(), nullptr);
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  subject->SetName("Pat");
  trial->AddChild(subject.get(), true);
  trajectories->GetParent()->RemoveChild(trajectories.get());
  subject->AddChild(trajectories.get(), true);
  VRef<VTreeNode> sets = MakeRef<VTreeNode>(et::kDisplaySets);
  subject->AddChild(sets.get(), true);

  // Each bone on four markers that have values through the trial, renamed <bone>O, A, L, P.
  std::string labels;
  std::string bones;
  int32_t next = 0;
  for (const char* bone : {"Trunk", "Thigh"}) {
    bones += std::string(bone) + " =";
    for (const char* kind : {"O", "A", "L", "P"}) {
      VRef<VData> marker;
      while (!marker && next < trajectories->GetDataCount()) {
        VData* data = trajectories->GetData(next++);
        if (data->GetValueAt(data->GetValueCount() / 2).IsSet()) marker = VRef<VData>(data);
      }
      ASSERT_NE(marker.get(), nullptr);
      ASSERT_TRUE(trajectories->RemoveElement(marker.get()));
      const std::string name = std::string(bone) + kind;
      marker->SetName(name);
      subject->AddData(marker.get());
      labels += name + "\r\n";
      bones += std::string(*kind == 'O' ? " " : ", ") + name;
    }
    bones += "\r\n";
  }
  const std::string path =
      home().write_file("reports/Pat.mkr", "!MKR#2\r\n[Bones]\r\n" + labels + bones);
  {
    std::unique_ptr<VInterface> importer = VFileManager::FindInterface(path, false);
    ASSERT_NE(importer, nullptr);
    VOperationDataLoad load(sets.get(), std::move(importer));
    load.Redo();
    ASSERT_NE(load.GetResult(), 0);
  }
  trial->ResolveReferences();
  VTreeNode* skeleton = subject->FindNodeOfType(et::kSkeleton);
  ASSERT_NE(skeleton, nullptr);
  auto* character = dynamic_cast<VDataCharacter*>(skeleton->FindDataOfType(et::kSkeleton));
  ASSERT_NE(character, nullptr);
  // The marker set's model comes normalised; its sizes in absolute form are what a model file's
  // reader leaves for scaling.
  character->SetNormalised(false);
  ASSERT_FALSE(character->IsNormalised());
  VTreeNode* trunk = skeleton->FindNode("Trunk", true);
  ASSERT_NE(trunk, nullptr);
  Bar()->UpdateSource(report, nullptr, true);

  // Scaled: the trunk's size is the mean distance from its origin to its proximal marker, in
  // metres, and the model is now normalised.
  Choose(skeleton, VTreeNode::kCommandScaleKinematicModel);
  EXPECT_TRUE(character->IsNormalised());
  const double size = SizeOf(*trunk);
  EXPECT_TRUE(std::isfinite(size));
  EXPECT_GT(size, 0.001);
  EXPECT_LT(size, 3.0);

  // A second time the scaled model is not scaled again: the error log says so, and the model
  // stays as it was.
  Choose(skeleton, VTreeNode::kCommandScaleKinematicModel, resources::ids::kDialogParseLog);
  std::string said;
  for (const auto& [field, value] : prompts().transcript().back().dialog_fields) said += value;
  EXPECT_NE(said.find("The kinematic model is held in its scaled form and is not scaled again."),
            std::string::npos)
      << said;
  EXPECT_TRUE(character->IsNormalised());
  EXPECT_EQ(SizeOf(*trunk), size);

  // Where there is no model to scale (a subject's Skeleton folder without segments), the error
  // log says why.
  VRef<VTreeNodeSubject> other = MakeRef<VTreeNodeSubject>();
  other->SetName("Lee");
  trial->AddChild(other.get(), true);
  VRef<VTreeNode> empty = MakeRef<VTreeNode>(et::kSkeleton);
  other->AddChild(empty.get(), true);
  Bar()->UpdateSource(report, nullptr, true);
  Choose(empty.get(), VTreeNode::kCommandScaleKinematicModel, resources::ids::kDialogParseLog);
  const auto& shown = prompts().transcript().back().dialog_fields;
  bool says_why = false;
  for (const auto& [field, value] : shown)
    says_why |= value.find("no kinematic model to scale") != std::string::npos;
  EXPECT_TRUE(says_why) << "the error log names the reason";
}

}  // namespace
}  // namespace databar::test
