#pragma once
// The curves a person's graph command draws: the rows selected in the data bar and the command
// chosen from the menu a right click on them opens, then every graph pane of the active report
// shown and drawn, and the curves found there that were not seen before.

#include <set>
#include <source_location>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "graphview/VViewGraph.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/MenuChoice.h"

namespace derived_program_test {

inline std::vector<VVisualGraphTrace*> NewCurvesFromRows(
    plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts,
    VTreeDialogbar& bar, std::set<VVisualGraphTrace*>& seen, const std::vector<VData*>& rows,
    uint32_t command, std::source_location where) {
  if (!shell::testing::SelectBarRows(input, bar, rows, where) ||
      !shell::testing::ChooseFromShortcutMenu(input, prompts, plat::kNullHandle,
                                              bar.GetValueList()->handle(), command, where)) {
    return {};
  }
  plat::ui::pump_pending();
  std::vector<VVisualGraphTrace*> traces;
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (report == nullptr) return traces;
  for (plat::fw::View* pane : report->views()) {
    auto* graph = dynamic_cast<VViewGraph*>(pane);
    if (graph == nullptr) continue;
    for (plat::Handle window = graph->handle(); window != plat::kNullHandle;
         window = plat::ui::parent_of(window)) {
      plat::ui::show_window(window, plat::ui::sw::kShow);
    }
    plat::ui::pump_pending();
    plat::ui::update_window(graph->handle());
    for (VVisualGraphTrace* trace :
         shell::testing::AllVisuals<VVisualGraphTrace>(graph->GetRoot())) {
      if (seen.insert(trace).second) traces.push_back(trace);
    }
  }
  return traces;
}

}  // namespace derived_program_test
