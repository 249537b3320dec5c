// The data objects' own context-menu commands that the data bar does not carry out itself and
// hands on to the main frame: each acts on what the data bar has selected.

#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "shell/ShellHelpers.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VValdrinTimeManager.h"

namespace {

// The elements the data bar's command acts on: its selection while one of its views has the
// focus, else the folder selected in its tree.
std::vector<VDataBarElement*> DataBarSelection(const VTreeDialogbar* bar) {
  if (bar == nullptr) return {};
  std::vector<VDataBarElement*> selection = bar->CollectSelection();
  if (selection.empty()) {
    if (VDataBarElement* node = bar->GetSelectedNode()) selection.push_back(node);
  }
  return selection;
}

}  // namespace

void VMainFrame::MapDataObjectCommands() {
  // "Generate Params": the temporal parameters of the folder's trial are computed again, whatever
  // the preference for computing them on their own says.
  if (!viewer_) {
    on_command(VTreeNode::kCommandGenerateParams, [this](uint32_t) {
      VTreeDialogbar* bar = GetTreeDialogbar();
      for (VDataBarElement* element : DataBarSelection(bar)) {
        auto* folder = dynamic_cast<VTreeNode*>(element);
        if (folder == nullptr) continue;
        folder->CalcTemporalParameters(true, true);
        if (VDataSource* source = folder->GetDataSource()) bar->UpdateSource(source, folder, true);
      }
    });
  }
  // "Context Appearance": the context's colour, pen style and cycle scheme in their dialog.
  on_command(VEventContext::kCommandContextAppearance, [this](uint32_t) {
    for (VDataBarElement* element : DataBarSelection(GetTreeDialogbar())) {
      if (auto* context = dynamic_cast<VEventContext*>(element)) {
        context->EditSettings();
        return;
      }
    }
  });
  // "Show Event(s)", the event's default: the time bar shows the context of each event, and the
  // report's clock goes to the first event's time when the event is the active report's.
  on_command(VDataEventInstant::kCommandShowEvent, [this](uint32_t) {
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    bool moved = false;
    for (VDataBarElement* element : DataBarSelection(GetTreeDialogbar())) {
      auto* event = dynamic_cast<VDataEventInstant*>(element);
      if (event == nullptr) continue;
      if (VEventContext* context = event->GetEventContext()) context->ShowInTimeBar();
      const auto* time = dynamic_cast<const VDouble*>(&event->GetValueAt(0));
      if (moved || time == nullptr || !time->IsSet() || time->GetUnit() == nullptr ||
          report == nullptr || event->GetDataSource() != report) {
        continue;
      }
      if (VValdrinTimeManager* clock = report->GetTimeManager()) moved = clock->SetTime(*time);
    }
  });
}
