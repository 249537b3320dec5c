#pragma once
// The titles of a report's graph tabs, in the order its graph panes and their tabs hold them;
// none without a report.

#include <string>
#include <vector>

#include "drawing/VVisualGraphCache.h"
#include "graphview/VViewGraph.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindVisuals.h"

namespace shell::testing {

inline std::vector<std::string> GraphTabTitles(VValdrinViewerDoc* report) {
  std::vector<std::string> tabs;
  if (report == nullptr) return tabs;
  for (plat::fw::View* view : report->views()) {
    auto* pane = dynamic_cast<VViewGraph*>(view);
    if (pane == nullptr) continue;
    for (VVisualGraphCache* graph : AllVisuals<VVisualGraphCache>(pane->GetRootVisual()))
      tabs.push_back(graph->GetName());
  }
  return tabs;
}

}  // namespace shell::testing
