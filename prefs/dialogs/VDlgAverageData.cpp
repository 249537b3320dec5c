/*
 * Runs the dialog that chooses which trials make up an averaged node and how they are averaged.
 * The combo box lists the averaged nodes below the root, and average_nodes_ runs parallel to its
 * rows. Selecting a row fills the chosen list from the node, then the available list with what
 * remains, and then loads the node's switches. Moving trials changes nothing but the two list
 * boxes, and a new name only adds a combo row; on_ok() copies the outcome into members for the
 * caller and leaves the tree as it was.
 */
#include "prefs/dialogs/VDlgAverageData.h"

#include <algorithm>
#include <cstdint>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "resources/DataDialogs.h"

using namespace prefs_dialogs;

namespace {

namespace ids = resources::ids;
namespace lb = plat::ctl::lb;
namespace cb = plat::ctl::cb;
using plat::ui::LParam;
using plat::ui::WParam;

bool IsAveraged(uint32_t type) {
  return type == VDlgAverageData::kAveragedType || type == VDlgAverageData::kAveragedNoStdevType;
}

bool Contains(plat::Handle list, const std::string& text) {
  for (int32_t i = 0, count = ItemCount(list); i < count; ++i) {
    if (ItemText(list, i) == text) return true;
  }
  return false;
}

void InsertTop(plat::Handle list, const std::string& text) {
  plat::ui::send_message(list, lb::kInsertString, 0, reinterpret_cast<LParam>(text.c_str()));
}

}  // namespace

VDlgAverageData::VDlgAverageData(VTreeNode* root, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), root_(root) {}

bool VDlgAverageData::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  // Averaging needs two trials (or averaged trials); the report's other folders do not count.
  int32_t candidates = 0;
  for (int32_t i = 0; root_ != nullptr && i < root_->GetChildCount(); ++i) {
    const VTreeNode* child = root_->GetChild(i);
    if (child != nullptr &&
        (child->GetElementType() == kTrialType || IsAveraged(child->GetElementType())))
      ++candidates;
  }
  // A null root ends here too, with no candidates, which is why the code further down uses root_
  // without testing it.
  if (candidates < 2) {
    plat::prompt::message_box(ids::kAverageNotEnoughData);
    end_dialog(plat::dlg::kIdCancel);
    return true;
  }
  const plat::Handle combo = item(kAverageNodeCombo);
  average_nodes_.clear();
  for (int32_t i = 0; i < root_->GetChildCount(); ++i) {
    VTreeNode* child = root_->GetChild(i);
    // Nodes of kAveragedNoStdevType can serve as sources but are not offered here as the node to
    // edit.
    if (child == nullptr || child->GetElementType() != kAveragedType) continue;
    AddItem(combo, child->GetDisplayName());
    // Pushed together with the combo row, so that row n belongs to average_nodes_[n];
    // SelectedAverageNode() depends on this.
    average_nodes_.push_back(child);
  }
  if (!average_nodes_.empty()) SelectComboItem(combo, 0);
  // The chosen list must be filled first, because FillAvailable() leaves out the names it finds
  // there.
  FillChosen();
  FillAvailable();
  LoadSwitches();
  return true;
}

void VDlgAverageData::do_data_exchange(plat::dlg::DataExchange& dx) {
  // kKinds, kKindControls and m_kinds share one index, so their orders must agree.
  for (size_t i = 0; i < kKinds.size(); ++i) dx.check(kKindControls[i], m_kinds[i]);
  dx.check(kAcrossContextsControl, m_across_contexts);
  dx.check(kNominatedControl, m_nominated_cycles);
  dx.number(kSamplePointsControl, m_sample_points);
  // A cycle's average runs from its 0 to its 100 percent: fewer than two points make no curve.
  if (dx.saving()) dx.range(m_sample_points, kLeastSamplePoints, INT32_MAX);
}

VTreeNode* VDlgAverageData::SelectedAverageNode() const {
  const int32_t row = ComboSelection(item(kAverageNodeCombo));
  // A null result can mean no selection or, from the entry itself, a new name that has no node
  // yet.
  if (row < 0 || static_cast<size_t>(row) >= average_nodes_.size()) return nullptr;
  return average_nodes_[static_cast<size_t>(row)];
}

void VDlgAverageData::FillChosen() {
  const plat::Handle chosen = item(kChosenList);
  ResetItems(chosen);
  // The cast gives null for no selection and for a new name alike; the list then simply stays
  // empty.
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(SelectedAverageNode());
  if (averaged == nullptr) return;
  VDataSource* source = root_->GetDataSource();
  for (const std::string& stored : averaged->GetSourceTrials()) {
    // A source is stored by its path; it is shown by the name of what the path finds.
    VDataBarElement* found = source != nullptr ? source->FindData(stored) : nullptr;
    // A path that finds nothing is shown as it is stored, so the source keeps its row.
    AddItem(chosen, found != nullptr ? found->GetDisplayName() : stored);
  }
}

void VDlgAverageData::FillAvailable() {
  const plat::Handle available = item(kAvailableList);
  const plat::Handle chosen = item(kChosenList);
  ResetItems(available);
  VTreeNode* selected = SelectedAverageNode();
  for (int32_t i = 0; i < root_->GetChildCount(); ++i) {
    VTreeNode* child = root_->GetChild(i);
    // The selected node is passed over so that it cannot become a source of its own average.
    if (child == nullptr || child == selected) continue;
    const uint32_t type = child->GetElementType();
    if (type != kTrialType && !IsAveraged(type)) continue;
    // Rows are matched by the name they show, which keeps a chosen trial from being offered a
    // second time.
    if (Contains(chosen, child->GetDisplayName())) continue;
    AddItem(available, child->GetDisplayName());
  }
}

void VDlgAverageData::LoadSwitches() {
  // A name still to be made keeps the switches as they are shown.
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(SelectedAverageNode());
  if (averaged == nullptr) return;
  for (size_t i = 0; i < kKinds.size(); ++i)
    m_kinds[i] = averaged->IsKindAveraged(static_cast<uint32_t>(kKinds[i])) ? 1 : 0;
  m_across_contexts = averaged->IsAcrossContexts() ? 1 : 0;
  m_nominated_cycles = averaged->IsNominatedCycles() ? 1 : 0;
  m_sample_points = static_cast<int32_t>(averaged->GetPointCount());
  // Copies the members to the controls; without it the page would go on showing the switches of
  // the node selected before.
  update_data(false);
}

void VDlgAverageData::MoveSelected(int32_t from_id, int32_t to_id) {
  const plat::Handle from = item(from_id);
  const plat::Handle to = item(to_id);
  // From the bottom, so that the indices of the rows still to move stay valid.
  for (int32_t i = ItemCount(from) - 1; i >= 0; --i) {
    // An unselected row answers 0 and an error is negative; both are skipped.
    if (plat::ui::send_message(from, lb::kGetSel, static_cast<WParam>(i), 0) <= 0) continue;
    // The text has to be read before the row is deleted, as index i then belongs to another row or
    // to none.
    const std::string text = ItemText(from, i);
    plat::ui::send_message(from, lb::kDeleteString, static_cast<WParam>(i), 0);
    // Inserting at the top while walking upwards keeps the order: with A and C selected out of A,
    // B, C, C is moved first and A then lands above it.
    InsertTop(to, text);
  }
}

void VDlgAverageData::CreateAverageNode() {
  const plat::Handle combo = item(kAverageNodeCombo);
  VDlgEnterText enter;
  enter.m_caption = plat::res::load_string(ids::kAverageEnterNodeName);
  while (true) {
    // Cancelling or leaving the name empty ends the method before anything has changed.
    if (enter.DoModal() != 1 || enter.m_text.empty()) return;
    // A negative result means that the name is still free; a name already in the combo box brings
    // the question up again.
    if (FindItemExact(combo, enter.m_text) < 0) break;
    plat::prompt::message_box(ids::kAverageNameExists, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
  // The null entry holds the place of a node that does not exist yet and keeps the vector in step
  // with the new combo row. With it selected, the chosen list comes out empty and the switches are
  // left alone.
  average_nodes_.push_back(nullptr);
  const int32_t row = AddItem(combo, enter.m_text);
  SelectComboItem(combo, row);
  FillChosen();
  FillAvailable();
}

bool VDlgAverageData::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  const bool clicked = code == plat::ctl::bn::kClicked;
  if ((control_id == kAddButton && clicked) ||
      (control_id == kAvailableList && code == plat::ctl::lbn::kDblClk)) {
    // Trials are added to a named average, so an existing or newly entered name must be selected
    // first.
    if (ComboSelection(item(kAverageNodeCombo)) < 0) {
      plat::prompt::message_box(ids::kAverageNoSelectedNode, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    } else {
      MoveSelected(kAvailableList, kChosenList);
    }
    return true;
  }
  if ((control_id == kRemoveButton && clicked) ||
      (control_id == kChosenList && code == plat::ctl::lbn::kDblClk)) {
    MoveSelected(kChosenList, kAvailableList);
    return true;
  }
  if (control_id == kCreateButton && clicked) {
    CreateAverageNode();
    return true;
  }
  if (control_id == kAverageNodeCombo && code == plat::ctl::cbn::kSelChange) {
    FillChosen();
    FillAvailable();
    LoadSwitches();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

void VDlgAverageData::on_ok() {
  const plat::Handle combo = item(kAverageNodeCombo);
  const int32_t row = ComboSelection(combo);
  if (row < 0) return;
  const plat::Handle chosen = item(kChosenList);
  // The count is taken from the list as it stands, including trials moved but not yet stored
  // anywhere else.
  if (ItemCount(chosen) < 2) {
    plat::prompt::message_box(ids::kAverageSelectTwoFiles);
    return;
  }
  // Brings the switches and the point count in from the controls. On failure the dialog stays
  // open, with m_name and m_trials not yet touched.
  if (!update_data(true)) return;
  m_name = ItemText(combo, row);
  m_trials.clear();
  // The caller receives the texts as shown, in list order: display names, or a stored path where
  // no element was found.
  for (int32_t i = 0, count = ItemCount(chosen); i < count; ++i)
    m_trials.push_back(ItemText(chosen, i));
  end_dialog(plat::dlg::kIdOk);
}
