// The editing of muscles and wrap objects: the backup taken when an editor opens, the placement
// of a new element and the name of a placed one when its editor closes with OK, and the return
// to the backup when a changed element's editor is cancelled.

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "resources/ModelBuildingResources.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VSubjectModelServices.h"

namespace {

// The subject folder the editor works in: from the folder given, else from the element's own.
VTreeNode* EditingSubject(VTreeNode* folder, VData& element) {
  VTreeNode* start = folder ? folder : element.GetParent();
  return start ? start->FindSubjectNode(true) : nullptr;
}

std::string Replace(std::string text, const std::string& mark, const std::string& value) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

// The name the element takes in the folder: the one given, made unique (and the person told)
// when it is empty or another element of the folder has it.
std::string FreeName(const VData& element, VTreeNode& folder, const std::string& name) {
  const VData* holder = name.empty() ? nullptr : folder.FindData(name, false, false);
  if (!name.empty() && (!holder || holder == &element)) return name;
  const std::string unique = folder.MakeUniqueDataName(name);
  std::string text = plat::res::load_string(resources::ids::kModelNameChanged);
  text = Replace(Replace(text, "%1", name), "%2", unique);
  plat::prompt::message_box(text, plat::prompt::kOk, plat::prompt::kIconWarning);
  return unique;
}

// Places a new element in its folder under the name, made unique when it is empty or taken
// there. False when there is no folder to place it in.
bool PlaceNew(VData& element, VTreeNode* placement, const std::string& name) {
  if (!placement) return false;
  element.SetName(FreeName(element, *placement, name));
  placement->AddData(&element);
  if (VDataSource* source = element.GetDataSource()) source->UpdateDataBar(placement, false);
  return true;
}

// A placed element takes the name its editor was closed with, made unique in its folder the same
// way; its folder's rows show it.
void Rename(VData& element, const std::string& name) {
  VTreeNode* folder = element.GetParent();
  if (!folder || name == element.GetDisplayName()) return;
  element.SetName(FreeName(element, *folder, name));
  if (VDataSource* source = element.GetDataSource()) source->UpdateDataBar(folder, false);
}

// Opens an editor for the element in its subject folder, once `keep_backup` has kept what a
// cancel returns to. 1 when an editor opened; 0 while one is open or there is nowhere to edit.
template <typename Element, typename KeepBackup, typename OpenEditor>
int OpenEditing(Element& element, VTreeNode* folder, KeepBackup&& keep_backup, OpenEditor&& open) {
  if (element.GetEditor()) return 0;
  if (!folder && !element.GetParent()) return 0;
  VTreeNode* subject = EditingSubject(folder, element);
  VModelEditorOpener* opener = VSubjectModelServices::GetEditorOpener();
  if (!subject || !opener) return 0;
  element.GetEditName() = element.GetDisplayName();
  keep_backup();
  IElementEditor* editor = open(*opener, *subject);
  element.SetEditor(editor);
  return editor ? 1 : 0;
}

// What a cancelled editor gives back is only what the report still holds: a segment, channel,
// muscle model, wrap object or angle deleted in the data bar while the editor was open is not
// taken again. The objects are compared by address only, as the one kept may be gone.
void CollectHeld(VTreeNode& folder, std::vector<VData*>& held) {
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) held.push_back(folder.GetData(i));
  if (auto* segment = dynamic_cast<VTreeNodeSegment*>(&folder)) {
    held.push_back(segment->GetSegmentData());
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) CollectHeld(*folder.GetChild(i), held);
}
std::vector<VData*> HeldInReport(VTreeNode* folder) {
  std::vector<VData*> held;
  if (folder) CollectHeld(*folder->GetRoot(), held);
  return held;
}
template <typename Object>
Object* StillHeld(Object* kept, const std::vector<VData*>& held) {
  if (!kept) return nullptr;
  for (VData* data : held) {
    if (auto* object = dynamic_cast<Object*>(data); object && object == kept) return object;
  }
  return nullptr;
}

// Closes the element's editing: a new element goes into its folder; a placed element takes the
// name typed in its editor, or, when the editor was cancelled, gets its backup back (`restore`)
// and tells its observers.
template <typename Element, typename Restore>
void CloseEditing(Element& element, VTreeNode* folder, bool cancelled, Restore&& restore) {
  element.SetEditor(nullptr);
  if (element.IsNew()) {
    if (PlaceNew(element, element.GetPlacementNode(folder), element.GetEditName()))
      element.SetNew(false);
    return;
  }
  if (!cancelled) {
    Rename(element, element.GetEditName());
    return;
  }
  plat::ui::WaitCursor wait;
  restore();
  VHintPointer hint(&element, &element);
  element.Update(45, &hint);
  element.Update(48, &hint);
}

}  // namespace

// ---------------------------------------------------------------- muscles

int VDataMuscle::Edit(intptr_t first, intptr_t) {
  return OpenEditing(
      *this, reinterpret_cast<VTreeNode*>(first),
      [this] {
        backup_ = SBackup{GetDisplayName(), definition_,      origin_.Get(),   insertion_.Get(),
                          emg_.Get(),       GetMuscleModel(), GetWrapObjects()};
      },
      [this](VModelEditorOpener& opener, VTreeNode& subject) {
        return opener.OpenMuscleEditor(*this, subject);
      });
}

void VDataMuscle::EndEdit(intptr_t first, intptr_t second) {
  VTreeNode* folder = reinterpret_cast<VTreeNode*>(first);
  CloseEditing(*this, folder, second != 0, [this, folder] {
    const std::vector<VData*> held = HeldInReport(EditingSubject(folder, *this));
    SetName(backup_.name);
    edit_name_ = backup_.name;
    // A segment gone meanwhile leaves the muscle on the one the editor gave it, so that it is
    // still saved with the model.
    if (VData* origin = StillHeld(backup_.origin, held)) SetOriginSegment(origin);
    if (VData* insertion = StillHeld(backup_.insertion, held)) SetInsertionSegment(insertion);
    SetEmgChannel(StillHeld(backup_.emg, held));
    SetMuscleModel(StillHeld(backup_.model, held));
    std::vector<VDataWrapObject*> kept_wraps;
    for (VDataWrapObject* wrap : backup_.wraps) {
      if (VDataWrapObject* still = StillHeld(wrap, held)) kept_wraps.push_back(still);
    }
    SetWrapObjects(kept_wraps);
    definition_ = backup_.definition;
    extent_known_ = false;
  });
}

// ---------------------------------------------------------------- wrap objects

int VDataWrapObject::Edit(intptr_t first, intptr_t) {
  return OpenEditing(
      *this, reinterpret_cast<VTreeNode*>(first),
      [this] {
        backup_ =
            SBackup{GetDisplayName(),  kind_,         segment_.Get(), segment_path_, local_matrix_,
                    constraint_point_, active_ranges_};
      },
      [this](VModelEditorOpener& opener, VTreeNode& subject) {
        return opener.OpenWrapObjectEditor(*this, subject);
      });
}

void VDataWrapObject::EndEdit(intptr_t first, intptr_t second) {
  VTreeNode* folder = reinterpret_cast<VTreeNode*>(first);
  CloseEditing(*this, folder, second != 0, [this, folder] {
    SetName(backup_.name);
    edit_name_ = backup_.name;
    const std::vector<VData*> held = HeldInReport(EditingSubject(folder, *this));
    // A segment gone meanwhile leaves the wrap object on the one the editor gave it, so that it
    // is still saved with the model.
    if (VData* segment = StillHeld(backup_.segment, held)) {
      SetSegment(segment);
      segment_path_ = backup_.segment_path;
    }
    SetLocalMatrix(backup_.local_matrix);
    SetConstraintPoint(backup_.constraint_point);
    ClearActiveRanges();
    for (SActiveRange range : backup_.ranges) {
      range.data = StillHeld(range.data, held);
      AddActiveRange(range);
    }
    SetKind(backup_.kind);
  });
}

void VDataWrapObject::ChangeActiveRange(size_t index, int32_t component, const VRange& range) {
  if (index >= active_ranges_.size()) return;
  active_ranges_[index].component = component;
  active_ranges_[index].range = range;
}

// ---------------------------------------------------------------- context menus

namespace {

// "Edit ..." after a separator; an entry another element put in is greyed instead.
void AppendEditEntry(plat::menu::Menu& menu, uint32_t command, bool editing) {
  using namespace plat::menu;
  const std::string text = plat::res::load_string(command);
  if (menu.position_of(command) >= 0) {
    menu.modify(command, kByCommand | kString | kGrayed, command, text);
    return;
  }
  if (!menu.empty()) menu.append(kSeparator);
  menu.append(kString | (editing ? kGrayed : 0u), command, text);
}

}  // namespace

void VDataWrapObject::BuildContextMenu(plat::menu::Menu& menu) {
  VDataTimeSeries::BuildContextMenu(menu);
  if (VDataModelServices::Get().IsViewer()) return;
  AppendEditEntry(menu, resources::ids::kCommandEditWrapObject, IsEditing());
}
