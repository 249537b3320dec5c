#pragma once
// A graph pane's commands chosen as a person chooses them, on top of the shared menu helpers
// (shell/testing/MenuChoice.h): the "Graph View" pop-up the pane puts into the main frame's menu
// bar while it has the keyboard, the menu a right click opens on a curve, an axis or the empty
// plotting area, and the pane's keys. Every click and key goes through the desktop's input.
//
// Belongs to the user-interface thread of the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <source_location>

#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "drawing/VVisualGraphTrace.h"
#include "graphview/VViewGraph.h"
#include "platform/base/Geometry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "shell/testing/MenuChoice.h"
#include "units/VUnitManager.h"

namespace graph_pane {

// Where a person clicks to give the pane the keyboard without touching a graph: its top-left
// corner.
inline plat::Point Corner() { return {2, 2}; }

// The pane given the keyboard as a person gives it, by a click at its corner, when another
// window has it; the main menu bar then shows the pane's "Graph View" pop-up.
inline void Focus(plat::testkit::DesktopInput& input, VViewGraph& view) {
  if (plat::ui::focus_window() == view.handle()) return;
  input.click(view.handle(), Corner());
  plat::ui::pump_pending();
}

// The command chosen from the "Graph View" pop-up of the main frame's menu bar (the pane given
// the keyboard first), and what it brings handled.
inline void ChooseFromPaneMenu(plat::testkit::DesktopInput& input,
                               plat::testkit::ScriptedProvider& prompts, plat::Handle main_frame,
                               VViewGraph& view, uint32_t command,
                               std::source_location where = std::source_location::current()) {
  Focus(input, view);
  shell::testing::ChooseFromMenuBar(input, prompts, main_frame, command, where);
  plat::ui::pump_pending();
}

// The "Graph View" pop-up as it drops (the pane given the keyboard first); the person closes it
// choosing nothing.
inline plat::menu::MenuSnapshot PaneMenu(
    plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts,
    plat::Handle main_frame, VViewGraph& view,
    std::source_location where = std::source_location::current()) {
  Focus(input, view);
  return shell::testing::ShowMenuBarMenu(input, prompts, main_frame, VViewGraph::kCommandSelectAll,
                                         where);
}

// A right click on the pane at the point (client coordinates) and the command chosen in the menu
// that opens (a sub-menu's item too), and what it brings handled.
inline void ChooseAt(plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts,
                     VViewGraph& view, plat::Point at, uint32_t command,
                     std::source_location where = std::source_location::current()) {
  plat::ui::update_window(view.handle());
  shell::testing::ChooseAt(input, prompts, view.handle(), at, command, where);
  plat::ui::pump_pending();
}

// The point of the trace's curve at the share (0 to 1) of its series' time, as the pane last drew
// it; nothing when the curve is not drawn there.
inline std::optional<plat::Point> OnCurve(VViewGraph& view, VVisualGraphTrace& trace,
                                          const VRange& span, double share) {
  plat::ui::update_window(view.handle());
  VDouble value;
  plat::Point point;
  const double time = span.GetMinimum() + share * (span.GetMaximum() - span.GetMinimum());
  if (!trace.ValueAndPoint(VDouble(time, VUnitManager::Instance().FindUnit("s")), value, point))
    return std::nullopt;
  return point;
}

// A point where the trace's curve shows on the pane, as a person sees it: a pixel of its pen
// colour inside its rectangle, the one nearest the rectangle's middle column; nothing when the
// curve does not show.
inline std::optional<plat::Point> SeenOnCurve(VViewGraph& view, VVisualGraphTrace& trace) {
  plat::ui::update_window(view.handle());
  const std::shared_ptr<plat::gfx::Bitmap> picture = plat::ui::compose_window(view.handle());
  const plat::Rect area = trace.GetSamples().GetRect();
  const uint32_t pen = trace.GetPenColour();
  const int32_t middle = (area.left + area.right) / 2;
  std::optional<plat::Point> best;
  int32_t best_distance = std::numeric_limits<int32_t>::max();
  for (int32_t y = std::max(area.top + 2, 0); y < std::min(area.bottom - 2, picture->height());
       ++y) {
    for (int32_t x = std::max(area.left + 2, 0); x < std::min(area.right - 2, picture->width());
         ++x) {
      if (picture->pixel(x, y) != pen || std::abs(x - middle) >= best_distance) continue;
      best_distance = std::abs(x - middle);
      best = plat::Point{x, y};
    }
  }
  return best;
}

}  // namespace graph_pane
