#pragma once
// Measurements between three markers as a person makes them: a trial of markers MKA, MKB and MKC
// written from a motion whose distance from A to C and angle at B are known at every time, the
// markers shown from the data bar, picked with the mouse in the report's workspace pane in the
// order the measurement names them, and the command chosen from the menu a right click on the
// pane opens; then the curves the report's graph panes draw, by their labels, each frame against
// the motion.
//
// Belongs to the user-interface thread of the test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <numbers>
#include <source_location>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/tests/C3DTestWriter.h"
#include "graphview/VViewGraph.h"
#include "platform/base/Geometry.h"
#include "platform/fw/View.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/WorkspaceMarkers.h"
#include "workspace/VViewWorkspace.h"

namespace shell::testing {

// The frames a second of a trial MarkerTrial writes.
inline constexpr float kMarkerTrialRate = 100.0f;

// Three markers in metres at the time: B stands still, A 0.4 m ahead of it and 0.1 m aside, C
// `reach` from it across the floor at an opening that swings about 1 radian from the x axis, and
// `rise` higher; two motions of another reach tell two trials apart.
struct MarkerMotion {
  struct Point {
    double x, y, z;
  };
  double reach;
  double rise;

  Point A(double) const { return {0.4, 0.1, 0.1}; }
  Point B(double) const { return {0.0, 0.0, 0.1}; }
  Point C(double t) const {
    const double opening = 1.0 + 0.5 * std::sin(std::numbers::pi * t);
    return {reach * std::cos(opening), reach * std::sin(opening), 0.1 + rise};
  }
  // The distance from A to C.
  double Distance(double t) const {
    const Point a = A(t), c = C(t);
    return std::sqrt((a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y) +
                     (a.z - c.z) * (a.z - c.z));
  }
  // The angle at B between BA and BC, 0 to pi.
  double AngleAtB(double t) const {
    const Point a = A(t), b = B(t), c = C(t);
    const double u[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    const double w[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2],
                 cz = u[0] * w[1] - u[1] * w[0];
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz),
                      u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
  }
};

// The file of a trial of the motion's markers, labelled MKA, MKB and MKC, in millimetres, at
// kMarkerTrialRate from frame 0 to the last frame.
inline std::string MarkerTrial(const MarkerMotion& motion, int last_frame) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.frameRate = kMarkerTrialRate;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {3});
  w.AddFloats("POINT", "RATE", {kMarkerTrialRate});
  w.AddStrings("POINT", "LABELS", {"MKA", "MKB", "MKC"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  auto mm = [](const MarkerMotion::Point& p) {
    return c3dtest::PointSample{static_cast<float>(1000.0 * p.x), static_cast<float>(1000.0 * p.y),
                                static_cast<float>(1000.0 * p.z), 0};
  };
  for (int f = 0; f <= last_frame; ++f) {
    const double t = f / static_cast<double>(kMarkerTrialRate);
    w.AddFrame({mm(motion.A(t)), mm(motion.B(t)), mm(motion.C(t))});
  }
  return w.Write();
}

// The report's first pane of a kind; null when it has none.
template <typename T>
T* PaneOf(VValdrinViewerDoc& report) {
  for (plat::fw::View* view : report.views()) {
    if (auto* found = dynamic_cast<T*>(view)) return found;
  }
  return nullptr;
}

// The curves the report's graph panes draw, by their labels: each pane shown with every window it
// lies in and drawn, anew when `redraw` (else as far as it still has to draw).
inline std::map<std::string, std::vector<double>> DrawnCurves(VValdrinViewerDoc& report,
                                                              bool redraw = true) {
  std::map<std::string, std::vector<double>> curves;
  for (plat::fw::View* view : report.views()) {
    auto* pane = dynamic_cast<VViewGraph*>(view);
    if (pane == nullptr) continue;
    for (plat::Handle window = pane->handle(); window != plat::kNullHandle;
         window = plat::ui::parent_of(window))
      plat::ui::show_window(window, plat::ui::sw::kShow);
    if (redraw) plat::ui::invalidate_rect(pane->handle(), nullptr, false);
    plat::ui::update_window(pane->handle());
    for (VVisualGraphTrace* trace : AllVisuals<VVisualGraphTrace>(pane->GetRoot()))
      curves[trace->GetName()] = trace->GetSamples().GetValues();
  }
  return curves;
}

// The markers clicked in the pane in their order (Ctrl and a click adding each after the first),
// where they show as looked up again (graph panes make the workspace smaller).
inline void PickMarkers(plat::testkit::DesktopInput& input, VViewWorkspace& workspace,
                        const std::vector<VData*>& markers) {
  const std::map<VData*, plat::Point> at = MarkerPoints(input, workspace, 3);
  ASSERT_EQ(at.size(), 3u) << "the three markers show apart in the pane";
  input.click(workspace.handle(), at.at(markers[0]));
  for (size_t i = 1; i < markers.size(); ++i)
    input.click_with(plat::ui::vk::kControl, workspace.handle(), at.at(markers[i]));
  ASSERT_EQ(workspace.GetSelection().size(), markers.size());
}

// The trial's markers MKA, MKB and MKC selected in the data bar and shown (Show Object) in the
// report's workspace pane; A, B and C picked there and each command of `on_three` chosen from the
// pane's menu (the angle at B when none is named); then A and C picked and Distance Between
// chosen.
inline void MeasureBetweenMarkers(
    plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts,
    VTreeDialogbar* bar, VValdrinViewerDoc& report, VTreeNode* trial,
    std::initializer_list<uint32_t> on_three = {resources::ids::kWorkspaceAngleBetween},
    std::source_location where = std::source_location::current()) {
  VDataTimeSeries* a = FindSeries(trial, "MKA");
  VDataTimeSeries* b = FindSeries(trial, "MKB");
  VDataTimeSeries* c = FindSeries(trial, "MKC");
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(SelectBarRows(input, *bar, {a, b, c}, where));
  ChooseOnBarSelection(input, prompts, *bar, VData::kCommandShowObject, where);
  VViewWorkspace* workspace = PaneOf<VViewWorkspace>(report);
  ASSERT_NE(workspace, nullptr);
  PickMarkers(input, *workspace, {a, b, c});
  for (uint32_t command : on_three) {
    ChooseAt(input, prompts, workspace->handle(), {2, 2}, command, where);
    plat::ui::pump_pending();
  }
  PickMarkers(input, *workspace, {a, c});
  ChooseAt(input, prompts, workspace->handle(), {2, 2}, resources::ids::kWorkspaceDistanceBetween,
           where);
  plat::ui::pump_pending();
}

// Every frame, 0 to the last, of the angle at B ("MKB-MKA/MKB-MKC") and the distance from A to C
// ("MKA-MKC") among the curves against the motion; `when` tells the failure's moment.
inline void ExpectMeasuresOf(const std::map<std::string, std::vector<double>>& curves,
                             const MarkerMotion& motion, int last_frame, const std::string& when) {
  const std::map<std::string, std::function<double(double)>> expected = {
      {"MKB-MKA/MKB-MKC", [&](double t) { return motion.AngleAtB(t); }},
      {"MKA-MKC", [&](double t) { return motion.Distance(t); }},
  };
  for (const auto& [label, form] : expected) {
    ASSERT_EQ(curves.count(label), 1u) << label << " " << when;
    const std::vector<double>& values = curves.at(label);
    ASSERT_EQ(values.size(), static_cast<size_t>(last_frame + 1)) << label << " " << when;
    for (size_t i = 0; i < values.size(); ++i) {
      const double t = static_cast<double>(i) / kMarkerTrialRate;
      ASSERT_NEAR(values[i], form(t), 1e-6) << label << " at frame " << i << " " << when;
    }
  }
}

}  // namespace shell::testing
