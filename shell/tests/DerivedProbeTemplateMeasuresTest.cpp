// Measurements between markers kept in a template: a person measures a distance and an angle
// between markers picked in the workspace pane of a walk, saves the report as a template with the
// walk as its placeholder, makes a report from it and applies another walk to the placeholder.
// The template's curves then measure the applied walk, at every frame, in the report as it
// stands, after a save in the authoring program and in the viewer.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DTestWriter.h"
#include "graphview/VViewGraph.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/testing/WorkspaceMarkers.h"
#include "shell/tests/TemplateReportFixture.h"
#include "workspace/VViewWorkspace.h"

namespace derived_probe_template_measures_test {
namespace {

namespace ui = plat::ui;
namespace ids = resources::ids;

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 100.0f;
constexpr int kLastFrame = 100;

struct Point3 {
  double x, y, z;
};

// Three markers in metres; C lies `reach` from B, so that two walks differ.
struct Motion {
  double reach;
  Point3 A(double) const { return {0.4, 0.1, 0.1}; }
  Point3 B(double) const { return {0.0, 0.0, 0.1}; }
  Point3 C(double t) const {
    const double opening = 1.0 + 0.5 * std::sin(kPi * t);
    return {reach * std::cos(opening), reach * std::sin(opening), 0.1 + reach};
  }
  double Distance(double t) const {
    const Point3 a = A(t), c = C(t);
    return std::sqrt((a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y) +
                     (a.z - c.z) * (a.z - c.z));
  }
  double AngleAtB(double t) const {
    const Point3 a = A(t), b = B(t), c = C(t);
    const double u[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    const double w[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2],
                 cz = u[0] * w[1] - u[1] * w[0];
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz),
                      u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
  }
};

class DerivedProbeTemplateMeasuresTest : public shell::test::TemplateReportFixture {
 protected:
  std::string WriteWalk(const std::string& name, const Motion& motion) {
    c3dtest::C3DTestWriter w;
    w.floatData = true;
    w.frameRate = kRate;
    w.AddGroup("POINT");
    w.AddInts("POINT", "USED", {3});
    w.AddFloats("POINT", "RATE", {kRate});
    w.AddStrings("POINT", "LABELS", {"MKA", "MKB", "MKC"});
    w.AddStrings("POINT", "UNITS", {"mm"});
    auto mm = [](const Point3& p) {
      return c3dtest::PointSample{static_cast<float>(1000.0 * p.x),
                                  static_cast<float>(1000.0 * p.y),
                                  static_cast<float>(1000.0 * p.z), 0};
    };
    for (int f = 0; f <= kLastFrame; ++f) {
      const double t = f / static_cast<double>(kRate);
      w.AddFrame({mm(motion.A(t)), mm(motion.B(t)), mm(motion.C(t))});
    }
    return home().write_file("trials/" + name + ".c3d", w.Write());
  }

  template <typename T>
  static T* PaneOf(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* found = dynamic_cast<T*>(view)) return found;
    }
    return nullptr;
  }

  static std::map<std::string, std::vector<double>> Curves(VValdrinViewerDoc& report) {
    std::map<std::string, std::vector<double>> curves;
    for (plat::fw::View* view : report.views()) {
      auto* pane = dynamic_cast<VViewGraph*>(view);
      if (pane == nullptr) continue;
      ShowUpwards(pane->handle());
      ui::invalidate_rect(pane->handle(), nullptr, false);
      ui::update_window(pane->handle());
      for (VVisualGraphTrace* trace :
           shell::testing::AllVisuals<VVisualGraphTrace>(pane->GetRoot()))
        curves[trace->GetName()] = trace->GetSamples().GetValues();
    }
    return curves;
  }

  void Measure(VValdrinViewerDoc& report, VTreeNode* trial) {
    VDataTimeSeries* a = FindSeries(trial, "MKA");
    VDataTimeSeries* b = FindSeries(trial, "MKB");
    VDataTimeSeries* c = FindSeries(trial, "MKC");
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *Bar(), {a, b, c}));
    shell::testing::ChooseOnBarSelection(Input(), prompts(), *Bar(), VData::kCommandShowObject);
    VViewWorkspace* workspace = PaneOf<VViewWorkspace>(report);
    ASSERT_NE(workspace, nullptr);
    auto pick = [&](const std::vector<VData*>& markers) {
      const std::map<VData*, plat::Point> at = shell::testing::MarkerPoints(Input(), *workspace, 3);
      ASSERT_EQ(at.size(), 3u) << "the three markers show apart in the pane";
      Input().click(workspace->handle(), at.at(markers[0]));
      for (size_t i = 1; i < markers.size(); ++i)
        Input().click_with(ui::vk::kControl, workspace->handle(), at.at(markers[i]));
      ASSERT_EQ(workspace->GetSelection().size(), markers.size());
    };
    pick({a, b, c});
    shell::testing::ChooseAt(Input(), prompts(), workspace->handle(), {2, 2},
                             ids::kWorkspaceAngleBetween);
    ui::pump_pending();
    pick({a, c});
    shell::testing::ChooseAt(Input(), prompts(), workspace->handle(), {2, 2},
                             ids::kWorkspaceDistanceBetween);
    ui::pump_pending();
  }

  static void ExpectCurvesOf(const std::map<std::string, std::vector<double>>& curves,
                             const Motion& motion, const std::string& when) {
    const std::map<std::string, std::function<double(double)>> expected = {
        {"MKB-MKA/MKB-MKC", [&](double t) { return motion.AngleAtB(t); }},
        {"MKA-MKC", [&](double t) { return motion.Distance(t); }},
    };
    for (const auto& [label, form] : expected) {
      ASSERT_EQ(curves.count(label), 1u) << label << " " << when;
      const std::vector<double>& values = curves.at(label);
      ASSERT_EQ(values.size(), static_cast<size_t>(kLastFrame + 1)) << label << " " << when;
      for (size_t i = 0; i < values.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        ASSERT_NEAR(values[i], form(t), 1e-6) << label << " at frame " << i << " " << when;
      }
    }
  }
};

TEST_F(DerivedProbeTemplateMeasuresTest, TheTemplatesMeasurementsMeasureTheAppliedWalk) {
  StartAuthoringHere();
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ShowUpwards(report->GetFrame()->handle());
  const Motion first{0.3};
  VTreeNode* trial = ImportTrialAt(WriteWalk("first", first));
  ASSERT_NE(trial, nullptr);
  Measure(*report, trial);
  ExpectCurvesOf(Curves(*report), first, "in the walk's report");
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);

  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  const Motion second{0.5};
  const std::string walk = WriteWalk("second", second);
  const std::string placeholder = made->GetRoot()->GetChild(0)->GetDisplayName();
  shell::testing::AnswerImportToPlaceholder(prompts(), walk, placeholder);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  ui::pump_pending();
  ASSERT_NE(shell::testing::ImportedTrial(walk, std::source_location::current()), nullptr);
  ui::pump_pending();
  ExpectCurvesOf(Curves(*made), second, "with the walk applied");

  const std::string folder = home().path() + "/reports/Run";
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoringHere();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  ExpectCurvesOf(Curves(*reopened), second, "in korvath after a save");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectCurvesOf(Curves(*ActiveReport()), second, "in the viewer");
}

}  // namespace
}  // namespace derived_probe_template_measures_test
