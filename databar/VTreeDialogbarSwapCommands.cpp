// The data bar's swaps of marked data: the value list marks time series ("Mark for Swap") and
// swaps the panes showing them with the selected ones ("Swap with marked data"); the tree swaps
// the marked trial with the selected one in the panes ("Swap with marked") or in the tree
// ("Reposition marked"). The report document asks and carries them out.

#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"

namespace {

VDataTimeSeries* AsSeries(VDataBarElement* element) {
  return dynamic_cast<VDataTimeSeries*>(element);
}

}  // namespace

bool VTreeDialogbar::IsSwapCommand(uint32_t id) const {
  switch (id) {
    case kCmdMarkForSwap:
    case kCmdSwapWithMarkedData:
      return !viewer_;
    case kCmdSwapWithMarked:
    case kCmdRepositionMarked:
      return true;
    default:
      return false;
  }
}

bool VTreeDialogbar::CanExecuteSwapCommand(uint32_t id) const {
  if (id == kCmdSwapWithMarked || id == kCmdRepositionMarked) {
    VTreeNode* folder = SelectedFolder();
    return folder != nullptr && folder->GetDataSource() != nullptr;
  }
  const std::vector<VDataBarElement*> selection = CollectSelection();
  return !selection.empty() && AsSeries(selection.front()) != nullptr;
}

bool VTreeDialogbar::ExecuteSwapCommand(uint32_t id) {
  switch (id) {
    case kCmdMarkForSwap: {
      std::vector<VDataTimeSeries*> series;
      for (VDataBarElement* element : CollectSelection()) {
        if (VDataTimeSeries* one = AsSeries(element)) series.push_back(one);
      }
      if (series.empty()) return true;
      if (VDataSource* first = series.front()->GetDataSource()) first->ClearMarkedTrialPaths();
      for (VDataTimeSeries* one : series) {
        if (VDataSource* source = one->GetDataSource())
          source->AddMarkedTrialPath(one->GetPath(true, 0));
      }
      return true;
    }
    case kCmdSwapWithMarkedData: {
      const std::vector<VDataBarElement*> selection = CollectSelection();
      if (selection.empty() || AsSeries(selection.front()) == nullptr) return true;
      if (VDataSource* source = selection.front()->GetDataSource())
        source->ConfirmReplaceVisualised(selection);
      UpdateListStates();
      return true;
    }
    case kCmdSwapWithMarked: {
      VTreeNode* folder = SelectedFolder();
      VDataSource* source = folder != nullptr ? folder->GetDataSource() : nullptr;
      if (source == nullptr) return true;
      source->ConfirmReplaceVisualised({folder});
      UpdateTrialMarks();
      return true;
    }
    case kCmdRepositionMarked: {
      VTreeNode* folder = SelectedFolder();
      VDataSource* source = folder != nullptr ? folder->GetDataSource() : nullptr;
      if (source == nullptr) return true;
      if (source->ConfirmReplacePosition({folder}) != nullptr) {
        UpdateSource(source, nullptr, true);
        UpdateTrialMarks();
      }
      return true;
    }
    default:
      return false;
  }
}
