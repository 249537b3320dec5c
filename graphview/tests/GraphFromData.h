#pragma once
// A graph made by the data bar's graph command on a series, and the pane drawn afterwards, so
// that the next command makes a tab of its own.
//
// Belongs to the user-interface thread of the test.

#include <cstdint>

#include "datamodel/VDataTimeSeries.h"
#include "graphview/VViewGraph.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "views/VVisualiseData.h"

namespace graph_test {

inline void Graph(VViewGraph& view, uint32_t command, VDataTimeSeries* series) {
  VVisualiseDataGraph graphs;
  graphs.Visualise(command, {series});
  plat::ui::pump_pending();
  plat::ui::update_window(view.handle());
}

}  // namespace graph_test
