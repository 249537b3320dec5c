// Building a subject model in the running program: from the data bar's context menus a person
// adds a segment and a virtual marker through their expression editors and a muscle and a wrap
// object through theirs, finds them in the report's tree, saves the report and opens it again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/DatamodelStrings.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataWrapObject.h"
#include "views/VDlgNonModal.h"

namespace databar::test {
namespace {

namespace et = element_type;
namespace ids = resources::ids;

class ModelBuildingTest : public DataBarFixture {
 protected:
  // The person opens the folder's menu in the data bar and chooses the command.
  void Choose(VTreeNode* folder, uint32_t command) {
    ASSERT_TRUE(ClickFolder(folder));
    prompts().expect_popup_menu().with_item(command).choose(command);
    RightClickBarSelection();
  }
  // The editor the command opened, as the person sees it.
  static VDlgNonModal* OpenEditor() {
    return VDlgNonModal::OpenCount() == 1 ? VDlgNonModal::GetOpen(0) : nullptr;
  }
  // "Add Virtual Marker" of the calculated folder's menu, its editor given the name and the
  // expression and closed with OK: the subject's new marker, or null.
  VDataExpressionValue* AddVirtualMarker(VTreeNode* subject, VTreeNode* calculated,
                                         const std::string& name, const std::string& expression) {
    Choose(calculated, ids::kCommandAddVirtualMarker);
    VDlgNonModal* editor = OpenEditor();
    if (editor == nullptr) return nullptr;
    {
      plat::dlg::DialogDriver dialog(*editor);
      EXPECT_EQ(dialog.text(1077), "");
      EXPECT_TRUE(dialog.set_text(1077, name));
      EXPECT_TRUE(dialog.set_text(1325, expression));
      EXPECT_TRUE(dialog.click(1));
    }
    EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
    return dynamic_cast<VDataExpressionValue*>(subject->FindData(name, false, true));
  }
  static VTreeNode* AddFolder(VTreeNode* parent, const std::string& name, uint32_t type) {
    VRef<VTreeNode> folder = MakeRef<VTreeNode>(name, type);
    parent->AddChild(folder.get(), true);
    return folder.get();
  }
  // A subject's folder "Jane" in the trial, holding the trial's markers: the subject, or null
  // when the trial has no markers.
  static VTreeNode* SubjectWithTheMarkers(VTreeNode* trial) {
    VTreeNode* subject = AddFolder(trial, "Jane", et::kSubjectData);
    VRef<VTreeNode> markers = trial->RemoveChild(trial->FindNodeOfType(et::kTrajectories));
    if (!markers) return nullptr;
    subject->AddChild(markers.get(), true);
    return subject;
  }
  static VTreeNode* AddSegment(VTreeNode* parent, const std::string& name) {
    VRef<VTreeNodeSegment> folder =
        MakeRef<VTreeNodeSegment>(MakeRef<VDataSegment>(), MakeRef<VDataJoint>());
    folder->SetName(name);
    parent->AddChild(folder.get(), true);
    return folder.get();
  }
};

TEST_F(ModelBuildingTest, APersonBuildsAModelWithTheEditorsAndFindsItAgainInTheSavedReport) {
  StartAuthoring();
  const std::string folder = home().path() + "/reports/Model";
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  // The trial's markers in a subject's folder, with the subject's model as a model file leaves
  // it: a skeleton of two segments, the muscle set and the calculated data.
  VTreeNode* subject = SubjectWithTheMarkers(trial);
  ASSERT_NE(subject, nullptr);
  VTreeNode* skeleton = AddFolder(subject, "Skeleton", et::kSkeleton);
  VTreeNode* pelvis = AddSegment(skeleton, "Pelvis");
  AddSegment(pelvis, "Femur");
  VTreeNode* muscle_set = AddFolder(subject, "Muscle Set", et::kMuscleSet);
  VTreeNode* calculated = AddFolder(subject, "Calculated", et::kCalculated);
  Bar()->UpdateSource(report, nullptr, true);
  VTreeNode* trajectories = subject->FindNodeOfType(et::kTrajectories);
  ASSERT_NE(trajectories, nullptr);
  ASSERT_GE(trajectories->GetDataCount(), 3);
  const std::string m1 = trajectories->GetData(0)->GetDisplayName();
  const std::string m2 = trajectories->GetData(1)->GetDisplayName();
  const std::string m3 = trajectories->GetData(2)->GetDisplayName();

  // A virtual marker: the mean of two markers.
  VDataExpressionValue* marker =
      AddVirtualMarker(subject, calculated, "Mid", "(" + m1 + " + " + m2 + ") / 2");
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->IsParsed());
  EXPECT_EQ(marker->GetParent()->GetElementType(), et::kTrajectories);

  // A segment from three markers.
  Choose(calculated, ids::kCommandAddSegment);
  VDlgNonModal* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  {
    plat::dlg::DialogDriver dialog(*editor);
    ASSERT_TRUE(dialog.set_text(1077, "Pelvis Frame"));
    ASSERT_TRUE(dialog.set_text(1326, m1));
    ASSERT_TRUE(dialog.set_text(1327, m2 + " - " + m1));
    ASSERT_TRUE(dialog.set_text(1328, m3 + " - " + m1));
    ASSERT_TRUE(dialog.select(1329, 1));
    EXPECT_EQ(dialog.selection(1330), 0);
    ASSERT_TRUE(dialog.click(1));
  }
  auto* segment =
      dynamic_cast<VDataExpressionValue*>(subject->FindData("Pelvis Frame", false, true));
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->GetExpression(),
            "[" + m1 + "," + m2 + " - " + m1 + "," + m3 + " - " + m1 + ",yxz]");
  EXPECT_EQ(segment->GetParent()->GetElementType(), et::kSegments);

  // A wrap object: a cylinder on the femur.
  Choose(muscle_set, ids::kCommandAddWrapObject);
  editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  {
    plat::dlg::DialogDriver dialog(*editor);
    EXPECT_FALSE(dialog.is_enabled(1376));
    ASSERT_TRUE(dialog.set_text(1077, "Knee Cylinder"));
    ASSERT_TRUE(dialog.select_text(1356, "Femur"));
    ASSERT_TRUE(dialog.select_text(1357, "Cylinder"));
    EXPECT_EQ(dialog.text(1359), "1");
    ASSERT_TRUE(dialog.set_text(1362, "0.04"));
    ASSERT_TRUE(dialog.click(1));
  }
  auto* wrap = dynamic_cast<VDataWrapObject*>(subject->FindData("Knee Cylinder", false, true));
  ASSERT_NE(wrap, nullptr);
  EXPECT_EQ(wrap->GetKind(), VDataWrapObject::kCylinder);
  EXPECT_EQ(wrap->GetParent()->GetElementType(), et::kWrapObjects);
  EXPECT_NEAR(wrap->GetLocalMatrix()[1].Length(), 0.04, 1e-12);
  EXPECT_NEAR(wrap->GetLocalMatrix()[2].Length(), 0.5, 1e-12);

  // A muscle from the pelvis to the femur over the cylinder.
  Choose(muscle_set, ids::kCommandAddMuscle);
  editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  {
    plat::dlg::DialogDriver dialog(*editor);
    ASSERT_TRUE(dialog.set_text(1077, "Rectus"));
    ASSERT_TRUE(dialog.select_text(1347, "Pelvis"));
    ASSERT_TRUE(dialog.select_text(1348, "Femur"));
    ASSERT_TRUE(dialog.set_text(1345, "0.5"));
    ASSERT_TRUE(dialog.select_text(1363, "Knee Cylinder"));
    ASSERT_TRUE(dialog.click(1354));
    EXPECT_EQ(dialog.item_count(1364), 1);
    ASSERT_TRUE(dialog.click(1));
  }
  auto* muscle = dynamic_cast<VDataMuscle*>(subject->FindData("Rectus", false, true));
  ASSERT_NE(muscle, nullptr);
  EXPECT_EQ(muscle->GetParent()->GetElementType(), et::kMuscles);
  EXPECT_EQ(muscle->GetWrapObjects(), std::vector<VDataWrapObject*>{wrap});
  EXPECT_DOUBLE_EQ(muscle->GetDefinition().insertion_point.x, 0.5);
  EXPECT_NE(muscle->GetOriginSegment(), nullptr);

  // "Edit Muscle" from the value list opens the editor on it again; Cancel keeps the muscle.
  SelectRows({muscle});
  prompts().expect_popup_menu().with_item(ids::kCommandEditMuscle).choose(ids::kCommandEditMuscle);
  RightClickBarSelection();
  editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  {
    plat::dlg::DialogDriver dialog(*editor);
    EXPECT_EQ(dialog.text(1077), "Rectus");
    EXPECT_EQ(dialog.text(1347), "Pelvis");
    dialog.press_key(plat::ui::vk::kEscape);
  }
  EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  EXPECT_EQ(muscle->GetDisplayName(), "Rectus");

  // "Set Parent Segment" of the femur offers the pelvis through "Reparent"; cancelled, the
  // skeleton stays.
  VTreeNode* femur = pelvis->FindNode("Femur", true);
  ASSERT_NE(femur, nullptr);
  ASSERT_TRUE(ClickFolder(femur));
  prompts()
      .expect_popup_menu()
      .with_item(VTreeNode::kCommandSetParentSegment)
      .choose(VTreeNode::kCommandSetParentSegment);
  prompts()
      .expect_dialog(ids::kDialogReparent)
      .with_caption("Set Parent Segment (Femur)")
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.item_count(1398), 1);
        EXPECT_EQ(dialog.text(1398), "");
      })
      .answer(plat::prompt::kDialogCancel);
  RightClickBarSelection();
  EXPECT_EQ(femur->GetParent(), pelvis);

  // "Set As Root Segment" of the femur puts it at the top of the skeleton, the pelvis below it.
  Choose(femur, VTreeNode::kCommandSetAsRootSegment);
  EXPECT_EQ(femur->GetParent(), skeleton);
  EXPECT_EQ(pelvis->GetParent(), femur);

  // Saved and opened again, the report holds the four.
  ASSERT_TRUE(report->OnSaveDocument(folder));
  app_->close_all_documents();
  plat::ui::pump_pending();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* root = report->GetRoot();
  auto* read_marker = dynamic_cast<VDataExpressionValue*>(root->FindData("Mid", false, true));
  ASSERT_NE(read_marker, nullptr);
  EXPECT_EQ(read_marker->GetExpression(), "(" + m1 + " + " + m2 + ") / 2");
  EXPECT_NE(dynamic_cast<VDataExpressionValue*>(root->FindData("Pelvis Frame", false, true)),
            nullptr);
  auto* read_wrap = dynamic_cast<VDataWrapObject*>(root->FindData("Knee Cylinder", false, true));
  ASSERT_NE(read_wrap, nullptr);
  EXPECT_EQ(read_wrap->GetKind(), VDataWrapObject::kCylinder);
  auto* read_muscle = dynamic_cast<VDataMuscle*>(root->FindData("Rectus", false, true));
  ASSERT_NE(read_muscle, nullptr);
  EXPECT_EQ(read_muscle->GetWrapObjects(), std::vector<VDataWrapObject*>{read_wrap});
}

// A subject's own menu offers the expression editors, so that a subject without calculated data
// gets its first value: each command opens its editor, Cancel leaves the tree as it was, and a
// constant made through it goes into a new Calculated folder of the subject.
TEST_F(ModelBuildingTest,
       ASubjectOffersTheExpressionEditorsAndItsFirstValueMakesItsCalculatedFolder) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Calc");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  VTreeNode* subject = SubjectWithTheMarkers(trial);
  ASSERT_NE(subject, nullptr);
  Bar()->UpdateSource(report, nullptr, true);
  ASSERT_EQ(subject->FindNodeOfType(et::kCalculated), nullptr);

  struct Case {
    uint32_t command;
    uint32_t dialog;
    const char* caption;  // nullptr: not looked at
  };
  const Case cases[] = {
      {ids::kCommandAddVirtualMarker, ids::kDialogAddVirtualMarker, nullptr},
      {ids::kCommandAddSegment, ids::kDialogAddSegment, nullptr},
      {ids::kCommandAddChord, ids::kDialogAddFunction, nullptr},
      {ids::kCommandAddNorm, ids::kDialogAddFunction, nullptr},
      {ids::kCommandAddPerp, ids::kDialogAddFunction, nullptr},
      {ids::kCommandAddConstant, ids::kDialogAddVirtualMarker, "Add calculated constant"},
      {ids::kCommandAddScalar, ids::kDialogAddVirtualMarker, "Add time-dependent scalar"},
  };
  for (const Case& c : cases) {
    Choose(subject, c.command);
    VDlgNonModal* editor = OpenEditor();
    ASSERT_NE(editor, nullptr) << c.command;
    EXPECT_EQ(editor->template_id(), c.dialog) << c.command;
    if (c.caption != nullptr) {
      EXPECT_EQ(plat::ui::window_text(editor->handle()), c.caption);
    }
    plat::dlg::DialogDriver(*editor).click(2);
    EXPECT_EQ(VDlgNonModal::OpenCount(), 0u) << c.command;
  }
  EXPECT_EQ(subject->FindNodeOfType(et::kCalculated), nullptr) << "Cancel placed nothing";

  Choose(subject, ids::kCommandAddConstant);
  VDlgNonModal* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  {
    plat::dlg::DialogDriver dialog(*editor);
    ASSERT_TRUE(dialog.set_text(1077, "Leg Length"));
    ASSERT_TRUE(dialog.set_text(1325, "10"));
    ASSERT_TRUE(dialog.click(1));
  }
  auto* constant =
      dynamic_cast<VDataExpressionValue*>(subject->FindData("Leg Length", false, true));
  ASSERT_NE(constant, nullptr);
  EXPECT_TRUE(constant->IsParsed());
  VTreeNode* analysis = constant->GetParent();
  ASSERT_NE(analysis, nullptr);
  EXPECT_EQ(analysis->GetElementType(), et::kAnalysis);
  VTreeNode* calculated = analysis->GetParent();
  ASSERT_NE(calculated, nullptr);
  EXPECT_EQ(calculated->GetElementType(), et::kCalculated);
  EXPECT_EQ(calculated->GetParent(), subject);
  EXPECT_EQ(calculated->GetDisplayName(), "Calculated");
}

// Editors left open go with their report: closing it closes them as Cancel does, so that no
// editor outlives the data it edits, and the new element they were making is not placed.
TEST_F(ModelBuildingTest, EditorsLeftOpenCloseWithTheirReport) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Open");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  VTreeNode* subject = AddFolder(trial, "Jane", et::kSubjectData);
  VTreeNode* calculated = AddFolder(subject, "Calculated", et::kCalculated);
  AddFolder(subject, "Muscle Set", et::kMuscleSet);
  Bar()->UpdateSource(report, nullptr, true);
  Choose(calculated, ids::kCommandAddVirtualMarker);
  Choose(subject->FindNodeOfType(et::kMuscleSet), ids::kCommandAddMuscle);
  ASSERT_EQ(VDlgNonModal::OpenCount(), 2u);
  std::vector<plat::Handle> windows;
  for (size_t i = 0; i < VDlgNonModal::OpenCount(); ++i)
    windows.push_back(VDlgNonModal::GetOpen(i)->handle());

  report->set_modified(false);
  app_->close_all_documents();
  plat::ui::pump_pending();
  EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  for (plat::Handle window : windows) EXPECT_FALSE(plat::ui::is_window(window));
}

// A virtual marker renamed in its editor to another marker's name: "Name already in use!", the
// editor stays open; once it is closed, the marker's menu offers its Edit, Cut and Delete again.
TEST_F(ModelBuildingTest, AMarkersRenameRefusedAsInUseLeavesItsMenuWhole) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Model");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  VTreeNode* subject = SubjectWithTheMarkers(trial);
  ASSERT_NE(subject, nullptr);
  VTreeNode* calculated = AddFolder(subject, "Calculated", et::kCalculated);
  Bar()->UpdateSource(report, nullptr, true);
  VTreeNode* markers = subject->FindNodeOfType(et::kTrajectories);
  ASSERT_TRUE(markers != nullptr && markers->GetDataCount() >= 2);
  const std::string m1 = markers->GetData(0)->GetDisplayName();
  const std::string m2 = markers->GetData(1)->GetDisplayName();
  ASSERT_NE(AddVirtualMarker(subject, calculated, "Mid", "(" + m1 + " + " + m2 + ") / 2"), nullptr);
  VDataExpressionValue* other = AddVirtualMarker(subject, calculated, "Other", m1 + " * 2");
  ASSERT_NE(other, nullptr);

  // The marker's row in the value list, right-clicked: whether each item can be chosen.
  const auto offered = [&] {
    EXPECT_TRUE(ClickFolder(other->GetParent()));
    SelectRows({other});
    const plat::menu::MenuSnapshot menu = BarMenu();
    std::vector<bool> can;
    for (uint32_t id : {VDataExpressionValue::kCommandEditExpression, VTreeDialogbar::kCmdCut,
                        VTreeDialogbar::kCmdDelete})
      can.push_back(menu.can_choose(id));
    return can;
  };
  ASSERT_EQ(offered(), std::vector<bool>({true, true, true}));

  // The person leaves the editor after the refusal with Cancel, with Escape, or with the
  // marker's own name typed back and Enter.
  for (const std::string how : {"Cancel", "Escape", "its own name"}) {
    SCOPED_TRACE(how);
    prompts()
        .expect_popup_menu()
        .with_item(VDataExpressionValue::kCommandEditExpression)
        .choose(VDataExpressionValue::kCommandEditExpression);
    RightClickBarSelection();
    VDlgNonModal* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    {
      plat::dlg::DialogDriver dialog(*editor);
      ASSERT_TRUE(dialog.set_text(1077, "Mid"));
      prompts().expect_message_box(ids::kExpressionNameInUse).answer(plat::prompt::kAnswerOk);
      ASSERT_TRUE(dialog.click(1));
      ASSERT_TRUE(prompts().verify());
      EXPECT_TRUE(dialog.is_open());
      if (how == "Cancel") {
        ASSERT_TRUE(dialog.click(2));
      } else if (how == "Escape") {
        dialog.press_key(plat::ui::vk::kEscape);
      } else {
        ASSERT_TRUE(dialog.set_text(1077, "Other"));
        dialog.press_key(plat::ui::vk::kReturn);
      }
    }
    EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
    EXPECT_EQ(other->GetDisplayName(), "Other");
    EXPECT_EQ(offered(), std::vector<bool>({true, true, true}));
  }
}
}  // namespace
}  // namespace databar::test
