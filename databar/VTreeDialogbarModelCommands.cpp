// The data bar's model-building commands: the "Add" pop-ups of the calculated folders and of the
// muscle set, the editing entries of expression values, muscles and wrap objects in the value
// list, "Set Parent Segment" of a segment folder and "Scale Kinematic Model" of a skeleton.

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "resources/ModelBuildingResources.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VKinematicModelScaler.h"

namespace et = element_type;
namespace ids = resources::ids;

namespace {

// The folder type a new expression value of the "Add" command belongs to; 0 for other commands.
uint32_t ExpressionFolderType(uint32_t id) {
  switch (id) {
    case ids::kCommandAddVirtualMarker:
    case ids::kCommandAddChord:
    case ids::kCommandAddNorm:
    case ids::kCommandAddPerp:
      return et::kTrajectories;
    case ids::kCommandAddSegment:
      return et::kSegments;
    case ids::kCommandAddConstant:
      return et::kAnalysis;
    case ids::kCommandAddScalar:
      return et::kScalars;
    default:
      return 0;
  }
}

}  // namespace

bool VTreeDialogbar::IsModelCommand(uint32_t id) {
  return ExpressionFolderType(id) != 0 || id == ids::kCommandAddMuscle ||
         id == ids::kCommandAddWrapObject || id == VDataExpressionValue::kCommandEditExpression ||
         id == ids::kCommandEditMuscle || id == ids::kCommandEditWrapObject ||
         id == VTreeNode::kCommandSetParentSegment || id == VTreeNode::kCommandSetAsRootSegment ||
         id == VTreeNode::kCommandScaleKinematicModel;
}

bool VTreeDialogbar::ExecuteModelCommand(uint32_t id) {
  VTreeNode* folder = SelectedFolder();
  // The data of the selected rows, in list order, for the editors to start from.
  std::vector<VData*> selected;
  for (int32_t row : SelectedRows()) {
    if (VData* data = cells_.GetCell(row, 0)) selected.push_back(data);
  }

  if (const uint32_t type = ExpressionFolderType(id)) {
    VTreeNode* subject = folder ? folder->FindSubjectNode(true) : nullptr;
    if (!subject) return true;
    VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>();
    value->SetKind(id);
    value->SetElementType(type);
    // The open editor holds the new value; it is placed when the editor closes with OK.
    value->Edit(reinterpret_cast<intptr_t>(subject), reinterpret_cast<intptr_t>(&selected));
    return true;
  }
  if (id == ids::kCommandAddMuscle || id == ids::kCommandAddWrapObject) {
    if (folder) {
      folder->CreateMuscleData(selected,
                               id == ids::kCommandAddMuscle ? et::kMuscles : et::kWrapObjects);
    }
    FillValueList(nullptr);
    return true;
  }
  if (id == VTreeNode::kCommandSetParentSegment) {
    if (folder) folder->SetParentSegment();
    FillValueList(nullptr);
    return true;
  }
  if (id == VTreeNode::kCommandScaleKinematicModel) {
    // The model's fit to the trial's poses; a selection without a model, or a model that the
    // trial cannot scale, shows the scaling's error log saying why. The views showing the model
    // follow it.
    VKinematicModelScaler scaler(folder);
    if (scaler.ScaleHeldModel()) {
      VTreeNode* skeleton = folder->GetElementType() == et::kSkeleton
                                ? folder
                                : folder->FindAncestorOfType(et::kSkeleton);
      if (VData* character = skeleton ? skeleton->FindDataOfType(et::kSkeleton) : nullptr)
        character->Update(VDataCharacter::kCodeModelEdited, nullptr);
    }
    FillValueList(nullptr);
    return true;
  }
  if (id == VTreeNode::kCommandSetAsRootSegment) {
    if (folder) folder->SetAsRootSegment();
    FillValueList(nullptr);
    return true;
  }
  // The editing entries: every object of the first selected row of the kind the command edits.
  const std::vector<int32_t> rows = SelectedRows();
  if (rows.empty()) return true;
  for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
    VData* data = cells_.GetCell(rows.front(), column);
    if (!data) continue;
    const bool edits = (id == VDataExpressionValue::kCommandEditExpression &&
                        dynamic_cast<VDataExpressionValue*>(data)) ||
                       (id == ids::kCommandEditMuscle && dynamic_cast<VDataMuscle*>(data)) ||
                       (id == ids::kCommandEditWrapObject && dynamic_cast<VDataWrapObject*>(data));
    if (edits) data->Edit(reinterpret_cast<intptr_t>(folder), 0);
  }
  return true;
}
