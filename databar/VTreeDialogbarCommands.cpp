// The data bar's selection, clipboard, deletion, commands, context menus and dragging.

#include <algorithm>
#include <memory>
#include <vector>

#include "databar/VDataBarSendToExcel.h"
#include "databar/VKeptBranches.h"
#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/Dialog.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgAddTreeNode.h"
#include "prefs/dialogs/VDlgAverageWithinTrial.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DataBarStrings.h"
#include "views/IReportDocument.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkRegister.h"
#include "views/VReportServices.h"
#include "views/VVisualTarget.h"
#include "views/VVisualiseData.h"

namespace ui = plat::ui;
namespace ctl = plat::ctl;
namespace ids = resources::ids;

namespace {

constexpr uint32_t kTrialType = 1;
constexpr uint32_t kAnalysisType = 5;
// Commands of the authoring program's folders: the gait-cycle parameter options and the
// within-trial averaging.
constexpr uint32_t kCmdTemporalOptions = VTreeNode::kCommandProperties;
constexpr uint32_t kCmdAverageWithinTrial = VTreeNode::kCommandAverageWithinTrial;
// The name of a trial's within-trial average (string 36, "Averaged").
constexpr uint32_t kAveragedName = 36;
constexpr uint32_t kEventsType = 27;
constexpr uint32_t kContextType = 28;

// The trial's temporal parameters follow its gait events when the data bar takes events out of
// a context, or a context or the Events folder out of the trial (and when it puts them back), as
// they follow an event removed on a time bar's lane; and when it pastes them in. `folder` is the
// folder taken out of the holder or put into it, null when data objects were.
void FollowGaitEvents(VTreeNode* holder, const VTreeNode* folder) {
  if (holder == nullptr) return;
  const uint32_t type = folder != nullptr ? folder->GetElementType() : holder->GetElementType();
  if (type != kContextType && type != kEventsType) return;
  holder->CalcTemporalParameters(false, true);
}

VOperationStack* ActiveOperationStack() {
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  return report != nullptr ? report->GetOperationStack() : nullptr;
}

bool IsFocusIn(plat::Handle window) {
  const plat::Handle focus = ui::focus_window();
  return window != plat::kNullHandle && focus != plat::kNullHandle &&
         (focus == window || ui::is_child(window, focus));
}

// The Copy, Cut, Paste, Paste Special and Delete items that the viewer's menus leave out.
constexpr uint32_t kEditCommands[] = {VTreeDialogbar::kCmdCut,
                                      VTreeDialogbar::kCmdCopy,
                                      VTreeDialogbar::kCmdPaste,
                                      VTreeDialogbar::kCmdDelete,
                                      VTreeDialogbar::kCmdPasteSpecial,
                                      33200,
                                      33227};

// "Insert DB fields" reads the folder's fields from its node file in the data management: a
// trial imported from elsewhere has none, and without the control nothing can read them.
bool HasDatabaseFields(VTreeNode& folder) {
  return VReportServices::Get().GetTessarkControl() != nullptr && !folder.FindNodeFile().empty();
}

}  // namespace

// ---------------------------------------------------------------- selection

plat::Handle VTreeDialogbar::GetFocusedView() const {
  VDataTreeCtrl* tree = GetCurrentTree();
  if (tree != nullptr && tree->has_window() && IsFocusIn(tree->handle())) return tree->handle();
  if (list_ && list_->has_window() && IsFocusIn(list_->handle())) return list_->handle();
  return plat::kNullHandle;
}

std::vector<VDataBarElement*> VTreeDialogbar::CollectSelection() const {
  std::vector<VDataBarElement*> selection;
  const plat::Handle focus = GetFocusedView();
  if (focus == plat::kNullHandle) return selection;
  if (list_ && focus == list_->handle()) {
    if (list_shows_links_) return selection;
    const std::vector<int32_t> rows = SelectedRows();
    for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
      for (int32_t row : rows) {
        if (VData* data = cells_.GetCell(row, column)) selection.push_back(data);
      }
    }
    return selection;
  }
  if (VTreeNode* folder = SelectedFolder()) selection.push_back(folder);
  return selection;
}

// ---------------------------------------------------------------- clipboard and deletion

bool VTreeDialogbar::CanCopy() const {
  const plat::Handle focus = GetFocusedView();
  if (focus == plat::kNullHandle) return false;
  if (list_ && focus == list_->handle()) return !list_shows_links_ && !SelectedRows().empty();
  return SelectedFolder() != nullptr;
}

bool VTreeDialogbar::CanDelete() const {
  for (VDataBarElement* element : CollectSelection()) {
    if (!element->HasNoObservers()) return false;
    if (element->GetElementType() != kTrialType && !element->HasNoDependents()) return false;
  }
  return true;
}

VTreeNode* VTreeDialogbar::PasteTarget() const {
  if (VTreeNode* folder = SelectedFolder()) return folder;
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  if (page == nullptr || !page->tree || page->source == nullptr) return nullptr;
  return page->source->GetRoot();
}

bool VTreeDialogbar::CanPaste() const {
  VDataTreeCtrl* tree = GetCurrentTree();
  return tree != nullptr && GetFocusedView() == tree->handle() && PasteTarget() != nullptr &&
         VReportServices::Get().CanPasteNodes();
}

bool VTreeDialogbar::Copy() {
  VReportServices& services = VReportServices::Get();
  const std::vector<VDataBarElement*> selection = CollectSelection();
  if (!services.HasMainFrame() || selection.empty()) return false;
  VRef<VTreeNode> folder = MakeRef<VTreeNode>();
  folder->SetDataSource(VReportServices::Get().GetActiveReport());
  for (VDataBarElement* element : selection) {
    if (auto* node = dynamic_cast<VTreeNode*>(element)) {
      VRef<VTreeNode> copy = node->Duplicate(true);
      folder->AddChild(copy.get(), true);
    } else if (auto* data = dynamic_cast<VData*>(element)) {
      folder->AddData(data);
    }
  }
  const bool copied = services.CopyNodeToClipboard(std::move(folder));
  return copied;
}

namespace {

// A cut from the data bar among the report's edits: Undo puts the folder, or the objects, back
// where they were cut from, Redo takes them out again. The cut was made before it joined the
// report, so its first performing, which the stack does on a push, does nothing.
class VOperationCutData : public VOperation {
 public:
  // A folder cut from its parent.
  VOperationCutData(VRef<VTreeNode> parent, VRef<VTreeNode> folder)
      : holder_(std::move(parent)), folder_(std::move(folder)) {}
  // Objects cut from their folder.
  VOperationCutData(VRef<VTreeNode> holder, std::vector<VRef<VData>> objects)
      : holder_(std::move(holder)), objects_(std::move(objects)) {}

  void Redo() override {
    if (!made_) {
      made_ = true;
      return;
    }
    if (folder_) {
      if (VTreeNode* parent = folder_->GetParent()) parent->RemoveElement(folder_.get());
    } else {
      for (VRef<VData>& data : objects_) holder_->RemoveElement(data.get());
    }
    FollowGaitEvents(holder_.get(), folder_.get());
    Refresh();
  }
  void Undo() override {
    if (folder_) {
      if (folder_->GetParent() == nullptr) holder_->AddChild(folder_.get(), true);
    } else {
      for (VRef<VData>& data : objects_) {
        if (!holder_->HoldsData(data.get())) holder_->AddData(data.get());
      }
    }
    FollowGaitEvents(holder_.get(), folder_.get());
    Refresh();
  }
  bool RefersTo(const VDataBarElement* element) const override {
    if (element == folder_.get() || element == holder_.get()) return true;
    return std::any_of(objects_.begin(), objects_.end(),
                       [element](const VRef<VData>& data) { return data.get() == element; });
  }

 private:
  void Refresh() {
    VDataSource* source = holder_->GetDataSource();
    if (source == nullptr) return;
    source->SetModified(1);
    source->UpdateDataBar(holder_.get(), false);
  }

  VRef<VTreeNode> holder_;
  VRef<VTreeNode> folder_;
  std::vector<VRef<VData>> objects_;
  bool made_ = false;
};

}  // namespace

void VTreeDialogbar::Cut() {
  // The selection goes only once it is safely on the clipboard: a busy clipboard deletes
  // nothing.
  if (!CanCopy() || !CanDelete()) return;
  if (!Copy()) return;
  VOperationStack* undo = ActiveOperationStack();
  VRef<VTreeNode> holder(SelectedFolder());
  VRef<VTreeNode> parent(holder ? holder->GetParent() : nullptr);
  std::vector<VRef<VData>> objects;
  bool folder_cut = false;
  for (VDataBarElement* element : CollectSelection()) {
    if (element == holder.get()) folder_cut = true;
    if (auto* data = dynamic_cast<VData*>(element)) objects.emplace_back(data);
  }
  Delete();
  if (undo == nullptr || !holder) return;
  // The report's Undo takes the cut back first, as it does any later edit.
  if (folder_cut) {
    if (parent && holder->GetParent() == nullptr)
      undo->Push(std::make_unique<VOperationCutData>(parent, holder));
    return;
  }
  std::erase_if(objects,
                [&holder](const VRef<VData>& data) { return holder->HoldsData(data.get()); });
  if (!objects.empty()) undo->Push(std::make_unique<VOperationCutData>(holder, std::move(objects)));
}

void VTreeDialogbar::DeleteFolderItem(VTreeNode* folder) {
  // The undo stack forgets edits of the folder, so that none names data that is gone; the
  // report forgets it as its selected trial.
  if (VOperationStack* undo = ActiveOperationStack()) {
    undo->RemoveOperations(folder);
  }
  if (IReportDocument* report = VReportServices::Get().GetActiveReport()) {
    VTreeNode* selected = report->GetSelectedTrial();
    if (selected != nullptr && (selected == folder || folder->IsAncestorOf(selected))) {
      report->SetSelectedTrial(nullptr);
    }
  }
}

void VTreeDialogbar::Delete() {
  if (!CanDelete()) {
    plat::prompt::message_box(ids::kDataBarCannotDelete, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  VTreeNode* holder = SelectedFolder();
  if (holder == nullptr) return;
  VRef<VTreeNode> keep(holder);
  // The text fields of the data deleted say at once that it is gone, in the panes and in what a
  // save writes, never a value of data that is no more.
  struct FieldsFollow {
    IReportDocument* report;
    ~FieldsFollow() {
      if (report != nullptr) report->UpdateTextFields();
    }
  } fields{dynamic_cast<IReportDocument*>(holder->GetDataSource())};
  const std::vector<VDataBarElement*> selection = CollectSelection();
  for (VDataBarElement* element : selection) {
    if (element == holder) {
      VTreeNode* parent = holder->GetParent();
      DeleteFolderItem(holder);
      if (parent != nullptr) {
        parent->RemoveElement(holder);
        FollowGaitEvents(parent, holder);
        if (VDataSource* source = parent->GetDataSource()) source->SetModified(1);
      }
      keep.reset();
      // The tree control drops the folder's item when the folder goes.
      if (parent != nullptr) {
        if (VDataTreeCtrl* tree = GetCurrentTree()) {
          const VKeptBranches kept(*tree);
          tree->RefreshNode(parent);
          kept.Restore(false);
        }
      }
      FillValueList(nullptr);
      return;
    }
    if (ActiveOperationStack() != nullptr) {
      ActiveOperationStack()->RemoveOperations(element);
    }
    holder->RemoveElement(element);
  }
  FollowGaitEvents(holder, nullptr);
  if (VDataSource* source = holder->GetDataSource()) source->SetModified(1);
  FillValueList(holder);
}

void VTreeDialogbar::Paste() {
  VDataTreeCtrl* tree = GetCurrentTree();
  VReportServices& services = VReportServices::Get();
  VTreeNode* selected = PasteTarget();
  if (tree == nullptr || GetFocusedView() != tree->handle() || selected == nullptr ||
      !services.HasMainFrame()) {
    plat::prompt::message_box(ids::kDataBarCannotPaste, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  VRef<VTreeNode> pasted;
  try {
    pasted = services.PasteNodes();
  } catch (...) {
    plat::prompt::message_box(ids::kDataBarCannotPaste, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  VTreeNode* target = selected;
  std::vector<VRef<VTreeNode>> folders;
  for (int32_t i = 0; i < pasted->GetChildCount(); ++i) {
    folders.emplace_back(pasted->GetChild(i));
  }
  for (VRef<VTreeNode>& folder : folders) {
    // A trial goes under the root of the tree, and so does everything after it.
    if (folder->GetElementType() == kTrialType) target = target->GetRoot();
    pasted->RemoveChild(folder.get());
    target->AddChild(folder.get(), true);
  }
  std::vector<VRef<VData>> objects;
  for (int32_t i = 0; i < pasted->GetDataCount(); ++i) objects.emplace_back(pasted->GetData(i));
  pasted->ClearDataArray();
  for (VRef<VData>& data : objects) {
    if (data->GetOwnerCount() == 0 || !target->HoldsData(data.get())) target->AddData(data.get());
  }
  // A template's placeholder is saved without data: one the person pastes data into holds them
  // from now on, and so no longer waits for a trial's.
  if (!objects.empty() && target->IsPlaceholder()) target->SetPlaceholder(0, false);
  for (VRef<VTreeNode>& folder : folders) FollowGaitEvents(folder->GetParent(), folder.get());
  if (!objects.empty()) FollowGaitEvents(target, nullptr);
  if (VDataSource* source = target->GetDataSource()) {
    source->SetModified(1);
    source->UpdateDataBar(target, false);
  }
  if (SelectedFolder() == target || SelectedFolder() == nullptr) FillValueList(target);
}

// ---------------------------------------------------------------- tree commands

bool VTreeDialogbar::MarkNode() {
  VTreeNode* folder = SelectedFolder();
  if (folder == nullptr) return false;
  VTreeNode* trial = folder->FindAncestorOfType(kTrialType);
  (trial != nullptr ? trial : folder)->MarkCurrentTrial();
  UpdateTrialMarks();
  return true;
}

namespace {

// The gait-cycle parameter options of the preferences; after OK every trial of the folder's tree
// recalculates its parameters.
bool EditTemporalOptions(VTreeNode* folder) {
  if (folder == nullptr) return false;
  if (!VPreferencesEdit::EditTemporalOptions()) return true;
  // The trials' parameters follow the new options.
  if (VTreeNode* root = folder->GetRoot()) {
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
      if (VTreeNode* analysis = root->GetChild(i)->FindNodeOfType(kAnalysisType))
        analysis->CalcTemporalParameters(true, false);
    }
  }
  if (IReportDocument* report = VReportServices::Get().GetActiveReport())
    report->UpdateAllViewsAndTimeBar();
  return true;
}

// The within-trial averaging of the folder's "Averaged" child, made on OK when missing.
bool AverageWithinTrial(VTreeNode* folder, VTreeDialogbar& bar) {
  if (folder == nullptr) return false;
  const std::string name = plat::res::load_string(kAveragedName);
  VTreeNodeAveraged* averaged = nullptr;
  for (int32_t i = 0; i < folder->GetChildCount() && averaged == nullptr; ++i) {
    VTreeNode* child = folder->GetChild(i);
    if (child->GetDisplayName() == name) averaged = dynamic_cast<VTreeNodeAveraged*>(child);
  }
  VDlgAverageWithinTrial dialog(VReportServices::Get().GetMainWindow());
  VPreferences& preferences = VPreferences::Instance();
  for (size_t i = 0; i < dialog.kKinds.size(); ++i) {
    const auto kind = static_cast<uint32_t>(dialog.kKinds[i]);
    dialog.m_kinds[i] = (averaged != nullptr ? averaged->IsKindAveraged(kind)
                                             : preferences.IsKindAveraged(dialog.kKinds[i]) != 0)
                            ? 1
                            : 0;
  }
  if (averaged != nullptr) {
    dialog.m_across_contexts = averaged->IsAcrossContexts() ? 1 : 0;
    dialog.m_nominated_cycles = averaged->IsNominatedCycles() ? 1 : 0;
    dialog.m_sample_points = static_cast<int32_t>(averaged->GetPointCount());
  } else {
    dialog.m_across_contexts = preferences.average_across_context != 0 ? 1 : 0;
    dialog.m_nominated_cycles =
        preferences.GetNominatedCyclesOption(VPreferences::kNominatedForAveraging) != 0 ? 1 : 0;
    dialog.m_sample_points = preferences.average_sample_points;
  }
  if (dialog.do_modal() != plat::dlg::kIdOk) return true;

  VRef<VTreeNodeAveraged> made;
  if (averaged == nullptr) {
    made = MakeRef<VTreeNodeAveraged>(name);
    folder->AddChild(made.get(), true);
    averaged = made.get();
  }
  for (size_t i = 0; i < dialog.kKinds.size(); ++i)
    averaged->SetKindAveraged(static_cast<uint32_t>(dialog.kKinds[i]),
                              static_cast<uint32_t>(dialog.m_kinds[i]));
  averaged->SetAcrossContexts(dialog.m_across_contexts != 0);
  averaged->SetNominatedCycles(dialog.m_nominated_cycles != 0);
  averaged->SetPointCount(static_cast<uint32_t>(std::max(dialog.m_sample_points, 0)));
  VTreeDialogbar::MarkChanged(*averaged);
  if (!averaged->GetSourceTrials().empty()) {
    averaged->Recalculate(true);
  } else {
    averaged->AddSourceTrial(*folder, averaged->GetPointCount(), true);
  }
  bar.UpdateSource(averaged->GetDataSource(), averaged, false);
  return true;
}

// A new folder of the chosen name and type under the selected folder (the report's root when
// none of its folders is selected); a trial always goes under the root.
void AddTreeNode(IReportDocument& report, VTreeNode* selected, VTreeDialogbar& bar) {
  VDlgAddTreeNode dialog(VReportServices::Get().GetMainWindow());
  dialog.SetElementImages(bar.GetElementImages());
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  VTreeNode* root = report.GetRoot();
  if (root == nullptr) return;
  VTreeNode* parent = selected != nullptr && selected->GetRoot() == root ? selected : root;
  if (dialog.m_type == kTrialType) parent = root;
  VRef<VTreeNode> folder = MakeRef<VTreeNode>(dialog.m_name, dialog.m_type);
  parent->AddChild(folder.get(), true);
  bar.UpdateSource(&report, folder.get(), false);
}

}  // namespace

bool VTreeDialogbar::AddContext() {
  VTreeNode* folder = SelectedFolder();
  if (folder == nullptr) return false;
  VTreeNode* events = folder->FindNodeOfType(kEventsType);
  VRef<VTreeNode> made;
  VDlgEnterText dialog;
  dialog.m_caption = plat::res::load_string(ids::kDataBarEnterContextName);
  std::string name;
  while (true) {
    if (dialog.DoModal() != 1) return true;
    name = dialog.m_text;
    if (!name.empty() && !folder->ContainsNodeNamed(name)) break;
    plat::prompt::message_box(ids::kDataBarNameNotUnique, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
  if (events == nullptr) {
    made = MakeRef<VTreeNode>(kEventsType);
    folder->AddChild(made.get(), true);
    events = made.get();
  }
  VRef<VEventContext> context = MakeRef<VEventContext>();
  context->SetName(name);
  context->SetElementType(kContextType);
  events->AddChild(context.get(), true);
  if (VDataSource* source = folder->GetDataSource()) source->UpdateDataBar(context.get(), false);
  return true;
}

namespace {

// The objects below the folder that name the context of the events folder by the name, each
// renamed to the new one.
void RenameObjectsContext(VTreeNode& folder, const VTreeNode* events, const std::string& name,
                          const std::string& renamed) {
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    VData* data = folder.GetData(i);
    if (data->GetContextName() == name && data->FindEventsFolder() == events)
      data->SetContextName(renamed);
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i)
    RenameObjectsContext(*folder.GetChild(i), events, name, renamed);
}

}  // namespace

void VTreeDialogbar::MarkChanged(const VDataBarElement& element) {
  if (VDataSource* source = element.GetDataSource()) source->SetModified(1);
}

bool VTreeDialogbar::RenameContext() {
  auto* context = dynamic_cast<VEventContext*>(SelectedFolder());
  if (context == nullptr) return false;
  VTreeNode* events = context->GetParent();
  const std::string name = context->GetDisplayName();
  VDlgEnterText dialog;
  dialog.m_text = name;
  // Another context of the trial's by the new name would take the objects that go with this one
  // by their name: such a name is refused and asked for again.
  auto taken = [events, context](const std::string& text) {
    for (int32_t i = 0; events != nullptr && i < events->GetChildCount(); ++i) {
      VTreeNode* other = events->GetChild(i);
      if (other != context && other->GetDisplayName() == text) return true;
    }
    return false;
  };
  while (true) {
    if (dialog.DoModal() != 1 || dialog.m_text.empty() || dialog.m_text == name) return true;
    if (!taken(dialog.m_text)) break;
    plat::prompt::message_box(ids::kDataBarNameNotUnique, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
  context->SetName(dialog.m_text);
  // The trial's objects that go with the context by its name go with it under the new one: an
  // object the person put into it would otherwise fall back to the trial's first context.
  if (events != nullptr) {
    VTreeNode* trial = events->GetParent() != nullptr ? events->GetParent() : events;
    RenameObjectsContext(*trial, events, name, dialog.m_text);
  }
  MarkChanged(*context);
  if (VDataTreeCtrl* tree = GetCurrentTree()) {
    const VKeptBranches kept(*tree);
    tree->RefreshNode(context->GetParent());
    kept.Restore(false);
  }
  SelectNode(context);
  return true;
}

bool VTreeDialogbar::EditDescription() {
  VTreeNode* folder = SelectedFolder();
  if (folder == nullptr) return false;
  VDlgEnterText dialog;
  dialog.m_caption = plat::res::load_string(ids::kDataBarEditDescription);
  dialog.m_text = folder->GetDescriptionText();
  if (dialog.DoModal() != 1) return true;
  folder->SetDescriptions(std::string(), std::string());
  folder->SetDescriptionText(dialog.m_text);
  if (VDataSource* source = folder->GetDataSource()) source->UpdateDataBar(folder, true);
  VReportServices::Get().SetActiveDataModified();
  return true;
}

bool VTreeDialogbar::AssignContext(int32_t n) {
  if (!list_ || GetFocusedView() != list_->handle() || list_shows_links_) return false;
  for (int32_t row : SelectedRows()) {
    for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
      VData* data = cells_.GetCell(row, column);
      if (data == nullptr) continue;
      if (VEventContext* context = data->GetNthEvent(n)) {
        data->SetContextName(context->GetDisplayName());
        MarkChanged(*data);
      }
    }
  }
  FillValueList(nullptr);
  return true;
}

bool VTreeDialogbar::Visualise(uint32_t id) {
  std::unique_ptr<VVisualiseData> visualiser = VVisualiseData::ForCommand(id);
  if (!visualiser) return false;
  const std::vector<VDataBarElement*> selection = CollectSelection();
  if (!VVisualiseData::CanVisualise(id, selection.size())) return true;
  visualiser->Visualise(id, selection);
  UpdateListStates();
  return true;
}

// ---------------------------------------------------------------- command dispatch

bool VTreeDialogbar::IsCommandOfBar(uint32_t id) const {
  if (IsLinkListCommand(id) || IsNodeCommand(id)) return true;
  if (IsSwapCommand(id) || IsTextCommand(id)) return true;
  if (VVisualiseData::ForCommand(id)) return true;
  if (id >= kCmdFirstContext && id <= kCmdLastContext) return true;
  if (IsModelCommand(id)) return !viewer_;
  switch (id) {
    case kCmdCopy:
    case kCmdCut:
    case kCmdPaste:
    case kCmdDelete:
      return !viewer_;
    case kCmdAddContext:
    case kCmdEditDescription:
    case kCmdPasteSpecial:
    case kCmdTessarkDescription:
      return !viewer_;
    case kCmdTemporalOptions:
    case kCmdAverageWithinTrial:
      return !viewer_;
    case VTreeNode::kCommandSendToExcel:
      return !viewer_;
    case kCmdContextName:
    case kCmdMarkNode:
    case kCmdCalibrateModel:
    case kCmdActivateSlide:
    case kCmdActivateLink:
    case kCmdSlideSetsTime:
      return true;
    default:
      return false;
  }
}

bool VTreeDialogbar::CanExecute(uint32_t id) const {
  if (IsNodeCommand(id)) return CanExecuteNodeCommand(id);
  if (IsSwapCommand(id)) return CanExecuteSwapCommand(id);
  switch (id) {
    case kCmdCopy:
      return CanCopy();
    case kCmdCut:
      return CanCopy() && CanDelete();
    case kCmdPaste:
      return CanPaste();
    case kCmdDelete:
      return CanDelete();
    case kCmdPasteSpecial:
      return CanPasteText();
    case kCmdCopySlide:
    case kCmdDeleteSlides:
    case kCmdLocateLink:
    case kCmdCopyLink:
    case kCmdReplaceLink:
    case kCmdSlideSetsTime:
      return !list_shows_links_ || FirstSelectedLink() != nullptr;
    case kCmdPasteSlide:
      return CanPasteLink();
    case VVisualiseDataText::kInsertDbFields: {
      VTreeNode* folder = SelectedFolder();
      return folder != nullptr && HasDatabaseFields(*folder);
    }
    default:
      // A visualise command waits for as many selected elements as it needs.
      if (VVisualiseData::ForCommand(id)) {
        return VVisualiseData::CanVisualise(id, CollectSelection().size());
      }
      return true;
  }
}

bool VTreeDialogbar::ExecuteCommand(uint32_t id) {
  if (!IsCommandOfBar(id)) return false;
  // The commands act on the bar only while one of its views has the focus.
  if (GetFocusedView() == plat::kNullHandle) return false;
  if (id >= kCmdFirstContext && id <= kCmdLastContext) {
    return AssignContext(static_cast<int32_t>(id - kCmdFirstContext));
  }
  if (IsLinkListCommand(id)) return ExecuteLinkListCommand(id);
  if (IsNodeCommand(id)) return ExecuteNodeCommand(id);
  if (IsSwapCommand(id)) return ExecuteSwapCommand(id);
  if (IsTextCommand(id)) return ExecuteTextCommand(id);
  if (Visualise(id)) return true;
  if (IsModelCommand(id)) return ExecuteModelCommand(id);
  switch (id) {
    case kCmdCopy:
      Copy();
      return true;
    case kCmdCut:
      Cut();
      return true;
    case kCmdPaste:
      Paste();
      return true;
    case kCmdDelete:
      Delete();
      return true;
    case kCmdPasteSpecial:
      PasteSpecial();
      return true;
    case kCmdTessarkDescription:
      return TessarkDescription();
    case kCmdAddContext:
      return AddContext();
    case kCmdContextName:
      return RenameContext();
    case kCmdEditDescription:
      return EditDescription();
    case kCmdMarkNode:
      return MarkNode();
    case kCmdTemporalOptions:
      return EditTemporalOptions(SelectedFolder());
    case kCmdAverageWithinTrial:
      return AverageWithinTrial(SelectedFolder(), *this);
    case kCmdCalibrateModel:
      return true;
    case VTreeNode::kCommandSendToExcel:
      SendNodeToExcel(SelectedFolder());
      return true;
    case kCmdActivateSlide:
    case kCmdActivateLink: {
      auto* link = dynamic_cast<VHyperlink*>(FirstSelectedLink());
      IReportDocument* report = VReportServices::Get().GetActiveReport();
      if (link != nullptr && report != nullptr && report->GetHyperlinkRegister() != nullptr) {
        report->GetHyperlinkRegister()->Follow(link);
      }
      return true;
    }
    default:
      return false;
  }
}

bool VTreeDialogbar::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  // "Add Tree Node..." comes from the main frame's menu, wherever the focus is.
  if (id == kCmdAddTreeNode && !viewer_) {
    IReportDocument* report = VReportServices::Get().GetActiveReport();
    if (code == plat::fw::kCodeUpdate) {
      if (state != nullptr) state->enable(report != nullptr);
      return true;
    }
    if (code == plat::fw::kCodeProbe) return true;
    if (code == plat::fw::kCodeCommand) {
      if (report != nullptr) AddTreeNode(*report, SelectedFolder(), *this);
      return true;
    }
  }
  // "Insert Web Page..." needs only a page that shows a report.
  if (id == kCmdInsertWebPage && !viewer_) {
    if (code == plat::fw::kCodeUpdate) {
      if (state != nullptr) {
        VDataBarPages::STreeLinks* page = pages_.GetCurrent();
        state->enable(page != nullptr && page->source != nullptr);
      }
      return true;
    }
    if (code == plat::fw::kCodeProbe) return true;
    if (code == plat::fw::kCodeCommand) return InsertWebPage();
  }
  if (id == kCmdPasteLink && !viewer_) {
    if (code == plat::fw::kCodeUpdate) {
      if (state != nullptr) state->enable(CanPasteLink());
      return true;
    }
    if (code == plat::fw::kCodeProbe) return true;
    if (code == plat::fw::kCodeCommand) {
      PasteLink();
      return true;
    }
  }
  if (IsCommandOfBar(id) && GetFocusedView() != plat::kNullHandle) {
    if (code == plat::fw::kCodeUpdate) {
      if (state != nullptr) state->enable(CanExecute(id));
      return true;
    }
    if (code == plat::fw::kCodeProbe) return true;
    if (code == plat::fw::kCodeCommand) return ExecuteCommand(id);
  }
  return DialogBar::on_cmd_msg(id, code, state);
}

// ---------------------------------------------------------------- context menus

std::unique_ptr<plat::menu::Menu> VTreeDialogbar::BuildContextMenu(plat::Handle window) {
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  if (page == nullptr) return nullptr;
  std::unique_ptr<plat::menu::Menu> resource = plat::menu::Menu::load(kMenuResource);
  if (!resource) return nullptr;
  int popup = -1;
  VDataTreeCtrl* tree = GetCurrentTree();
  const bool in_list = list_ && window == list_->handle();
  if (in_list) {
    popup = page->tree ? 0 : (page->kind == VDataBarPages::kSlides ? 8 : 9);
  } else if (tree != nullptr && window == tree->handle()) {
    // Without a selected folder (an empty tree among them) the menu offers Paste into the tree.
    if (SelectedFolder() == nullptr && (viewer_ || PasteTarget() == nullptr)) return nullptr;
    popup = 1;
  } else {
    return nullptr;
  }
  plat::menu::Menu* source = resource->sub_menu(popup);
  if (source == nullptr) return nullptr;
  std::unique_ptr<plat::menu::Menu> menu = source->clone();
  if (viewer_) {
    for (uint32_t id : kEditCommands) menu->remove(id, plat::menu::kByCommand);
  }
  if (in_list && !page->tree) {
    menu->set_default(page->kind == VDataBarPages::kSlides ? kCmdActivateSlide : 33291);
    if (SelectedRows().empty()) {
      for (uint32_t id : {33265u, 33293u, 33295u, 33264u, 33266u, 33291u, 33292u}) {
        menu->enable(id, plat::menu::kByCommand | plat::menu::kGrayed);
      }
    }
    // Without a copied link there is nothing to paste.
    if (!VReportServices::Get().HasClipboardHyperlink()) {
      for (uint32_t id : {33267u, kCmdPasteLink}) {
        menu->enable(id, plat::menu::kByCommand | plat::menu::kGrayed);
      }
    }
    // One slide chosen: "Slide Sets Time" shows whether following it sets the report's time.
    if (page->kind == VDataBarPages::kSlides && SelectedRows().size() == 1) {
      if (VHyperBase* link = FirstSelectedLink()) {
        menu->check(kCmdSlideSetsTime,
                    plat::menu::kByCommand | (link->GetRestoreTime() ? plat::menu::kChecked : 0u));
      }
    }
    return menu;
  }
  // The edit items follow the checks, with the focus on the control clicked.
  if (!viewer_) {
    const bool copy = CanCopy();
    const bool remove = CanDelete();
    const auto grey = [&menu](uint32_t id, bool enabled) {
      menu->enable(id, plat::menu::kByCommand | (enabled ? 0u : plat::menu::kGrayed));
    };
    grey(kCmdCopy, copy);
    grey(kCmdCut, copy && remove);
    grey(kCmdDelete, remove);
    grey(kCmdPaste, CanPaste());
    grey(kCmdPasteSpecial, CanPasteText());
    // With no folder selected only Paste acts on the tree.
    if (!in_list && SelectedFolder() == nullptr) {
      for (uint32_t id : kEditCommands) {
        if (id != kCmdPaste) grey(id, false);
      }
    }
  }
  if (in_list) {
    std::vector<VDataBarElement*> seen;
    bool separated = false;
    for (int32_t row : SelectedRows()) {
      for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
        VData* data = cells_.GetCell(row, column);
        if (data == nullptr) continue;
        if (!separated && menu->count() > 0) {
          menu->append(plat::menu::kSeparator);
          separated = true;
        }
        data->BuildContextMenu(*menu);
      }
    }
    // The viewer swaps trials but marks no data for a swap, and writes no texts of a report.
    if (viewer_) {
      for (uint32_t id : {kCmdMarkForSwap, kCmdSwapWithMarkedData, VData::kCommandInsertRtf,
                          VData::kCommandNewRtfName, VData::kCommandCreateCopy})
        menu->remove(id, plat::menu::kByCommand);
    }
  } else if (VTreeNode* folder = SelectedFolder()) {
    if (!viewer_ && !HasDatabaseFields(*folder)) {
      menu->enable(VVisualiseDataText::kInsertDbFields,
                   plat::menu::kByCommand | plat::menu::kGrayed);
    }
    if (menu->count() > 0) menu->append(plat::menu::kSeparator);
    folder->BuildContextMenu(*menu);
  }
  return menu;
}

void VTreeDialogbar::ShowContextMenu(plat::Handle window, plat::Point screen) {
  // The control clicked has the keyboard: the menu's items follow the checks made with it.
  if (window != plat::kNullHandle) ui::set_focus(window);
  std::unique_ptr<plat::menu::Menu> menu = BuildContextMenu(window);
  if (!menu) return;
  const uint32_t chosen = plat::prompt::track_popup_menu(*menu, 0, screen);
  if (chosen == 0) return;
  if (!ExecuteCommand(chosen) && frame() != nullptr && frame()->has_window()) {
    // Commands the bar does not carry out travel on to the frame's routing.
    frame()->send(ui::msg::kCommand, chosen, 0);
  }
}

bool VTreeDialogbar::OnDoubleClick(plat::Handle window) {
  if (window == plat::kNullHandle) return false;
  if (list_ && window == list_->handle() && SelectedRows().empty()) return false;
  ui::set_focus(window);
  std::unique_ptr<plat::menu::Menu> menu = BuildContextMenu(window);
  if (!menu) return false;
  uint32_t chosen = menu->default_item(false, plat::menu::kDefaultGoIntoPopups);
  // A menu whose items mark no default (the objects' menus keep theirs in a pop-up, as
  // Components > Separate) takes the default of its first pop-up that has one.
  for (int position = 0; chosen == plat::menu::kNoItem && position < menu->count(); ++position) {
    if (const plat::menu::Menu* popup = menu->sub_menu(position)) {
      chosen = popup->default_item(false, plat::menu::kDefaultGoIntoPopups);
    }
  }
  if (chosen == plat::menu::kNoItem) return false;
  if (!ExecuteCommand(chosen) && frame() != nullptr && frame()->has_window()) {
    frame()->send(ui::msg::kCommand, chosen, 0);
  }
  return true;
}

// ---------------------------------------------------------------- dragging

namespace {

// The list's row under the screen point, -1 when none.
int32_t ListRowAt(plat::Handle list, plat::Point screen) {
  ctl::ListHitTest hit;
  hit.pt = ui::screen_to_client(list, screen);
  ui::send_message(list, ctl::lvm::kHitTest, 0, reinterpret_cast<ui::LParam>(&hit));
  return ui::window_from_point(screen) == list ? hit.item : -1;
}

void SetDropHighlight(plat::Handle list, int32_t row) {
  ctl::ListItemRecord clear;
  clear.state_mask = ctl::lvis::kDropHilited;
  ui::send_message(list, ctl::lvm::kSetItemState, static_cast<ui::WParam>(-1),
                   reinterpret_cast<ui::LParam>(&clear));
  if (row < 0) return;
  ctl::ListItemRecord mark;
  mark.state = ctl::lvis::kDropHilited;
  mark.state_mask = ctl::lvis::kDropHilited;
  ui::send_message(list, ctl::lvm::kSetItemState, static_cast<ui::WParam>(row),
                   reinterpret_cast<ui::LParam>(&mark));
}

}  // namespace

void VTreeDialogbar::DragOver(plat::Point screen) {
  if (dragged_slide_row_ < 0 || !list_) return;
  const int32_t row = ListRowAt(list_->handle(), screen);
  SetDropHighlight(list_->handle(), row != dragged_slide_row_ ? row : -1);
}

void VTreeDialogbar::BeginDrag() {
  dragged_.clear();
  dragged_slide_row_ = -1;
  if (!list_) return;
  if (list_shows_links_) {
    // Slides are moved within their list; the links of the Links page are not dragged.
    VDataBarPages::STreeLinks* page = pages_.GetCurrent();
    const std::vector<int32_t> rows = SelectedRows();
    if (page == nullptr || page->kind != VDataBarPages::kSlides || rows.empty()) return;
    dragged_slide_row_ = rows.front();
    dragging_ = true;
    return;
  }
  for (int32_t row : SelectedRows()) {
    for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
      if (VData* data = cells_.GetCell(row, column)) dragged_.push_back(data);
    }
  }
  dragging_ = !dragged_.empty();
}

bool VTreeDialogbar::EndDrag(plat::Point screen) {
  const std::vector<VDataBarElement*> dragged = std::move(dragged_);
  dragged_.clear();
  dragging_ = false;
  const int32_t slide_row = dragged_slide_row_;
  dragged_slide_row_ = -1;
  if (slide_row >= 0) {
    if (!list_ || !list_shows_links_) return false;
    SetDropHighlight(list_->handle(), -1);
    const int32_t row = ListRowAt(list_->handle(), screen);
    IReportDocument* report = VReportServices::Get().GetActiveReport();
    VHyperlinkRegister* links = report != nullptr ? report->GetHyperlinkRegister() : nullptr;
    if (row < 0 || row == slide_row || links == nullptr) return false;
    if (!links->MovePresentationEntry(list_->GetItemData(slide_row), list_->GetItemData(row)))
      return false;
    FillLinkList();
    return true;
  }
  if (dragged.empty()) return false;
  // The pane under the mouse: the first window up from the one there that is a view showing
  // visuals.
  VVisualTarget* target = nullptr;
  for (plat::Handle window = ui::window_from_point(screen); window != plat::kNullHandle;
       window = ui::parent_of(window)) {
    target = dynamic_cast<VVisualTarget*>(plat::fw::Wnd::from_handle(window));
    if (target != nullptr) break;
  }
  if (target == nullptr) return false;
  // The objects may have gone while dragging: only those the list still shows are dropped.
  bool dropped = false;
  for (VDataBarElement* element : dragged) {
    bool shown = false;
    for (int32_t row = 0; row < cells_.GetRowCount() && !shown; ++row) {
      for (int32_t column = 0; column < cells_.GetColumnCount() && !shown; ++column) {
        shown = cells_.GetCell(row, column) == element;
      }
    }
    if (!shown || !target->CanAcceptDrop(element, target->GetViewKind())) continue;
    target->DropAsEdit(element);
    dropped = true;
  }
  if (dropped) UpdateListStates();
  return dropped;
}
