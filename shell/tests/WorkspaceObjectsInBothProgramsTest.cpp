// The 3-D objects a person makes through a workspace pane's menus come back whole in both
// programs: the walk's markers and force plates are shown from the data bar, markers picked with
// the mouse make a stick, a plane and a virtual point, a marker is given a diameter, a colour and
// its trajectory, the stick a width and a trace, the plate's force vectors a scale, each through
// the menu a right click on the pane opens. The report is saved and opened again in the authoring
// program and in the viewer: every object is there with its settings and is drawn where it was.
// So is a marker-based centre of mass, checked against the file's markers, and the objects of a
// template's pane once a walk is applied to the placeholder of a report made from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Surface.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/CS3dPrimitive.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dMassCentre.h"
#include "scene3d/VVisualS3dTrace.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/testing/WorkspaceMarkers.h"
#include "shell/tests/BothProgramsFixture.h"
#include "units/VUnit.h"
#include "views/VValdrinTimeManager.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace ids = resources::ids;
namespace ui = plat::ui;
using shell::test::CollectVisuals;

// A point as text, to a tenth of a millimetre.
std::string Point(const C3Vector& p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.4f %.4f %.4f)", p.x, p.y, p.z);
  return text;
}

// A marker's position in metres at stored frame `k` of an Intel C3D file with 16-bit data, found
// by its label: the words times POINT:SCALE, in the file's millimetres. Read without the
// program's reader.
class MarkersInFile {
 public:
  explicit MarkersInFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The parameters: groups by their negative ids, then POINT:LABELS (characters, a length by
    // a count).
    std::map<int, std::string> groups;
    size_t at = (static_cast<uint8_t>(bytes_[0]) - 1u) * 512u + 4u;
    while (at + 4 < bytes_.size()) {
      const int length = std::abs(static_cast<int8_t>(bytes_[at]));
      const int group = static_cast<int8_t>(bytes_[at + 1]);
      if (length == 0) break;
      const std::string name(&bytes_[at + 2], static_cast<size_t>(length));
      const size_t offset_at = at + 2 + name.size();
      int16_t offset = 0;
      std::memcpy(&offset, &bytes_[offset_at], 2);
      if (group < 0) {
        groups[-group] = name;
      } else if (groups[group] == "POINT" && name == "LABELS") {
        const size_t width = static_cast<uint8_t>(bytes_[offset_at + 4]);
        const size_t count = static_cast<uint8_t>(bytes_[offset_at + 5]);
        for (size_t i = 0; i < count; ++i) {
          std::string label(&bytes_[offset_at + 6 + i * width], width);
          label.erase(label.find_last_not_of(' ') + 1);
          labels_.push_back(label);
        }
      }
      if (offset == 0) break;
      at = offset_at + static_cast<size_t>(offset);
    }
  }
  // Frames per second of the file.
  double Rate() const {
    float rate = 0;
    std::memcpy(&rate, &bytes_[20], 4);
    return rate;
  }
  C3Vector At(const std::string& label, size_t k) const {
    const size_t point =
        static_cast<size_t>(std::find(labels_.begin(), labels_.end(), label) - labels_.begin());
    float scale = 0;
    std::memcpy(&scale, &bytes_[12], 4);
    const size_t data = (Word(16) - 1u) * 512u;
    const size_t frame_bytes = Word(2) * 8u + Word(4) * 2u;
    int16_t xyz[3] = {};
    std::memcpy(xyz, &bytes_[data + k * frame_bytes + point * 8u], 6);
    return C3Vector(xyz[0] * scale * 0.001, xyz[1] * scale * 0.001, xyz[2] * scale * 0.001);
  }
  size_t LabelCount() const { return labels_.size(); }

 private:
  uint16_t Word(size_t at) const {
    uint16_t word = 0;
    std::memcpy(&word, &bytes_[at], 2);
    return word;
  }
  std::vector<char> bytes_;
  std::vector<std::string> labels_;
};

class WorkspaceObjectsInBothProgramsTest : public shell::test::BothProgramsFixture {
 protected:
  static VViewWorkspace* Workspace(VValdrinViewerDoc* report) {
    for (plat::fw::View* view :
         report != nullptr ? report->views() : std::vector<plat::fw::View*>()) {
      if (auto* workspace = dynamic_cast<VViewWorkspace*>(view)) {
        ShowUpwards(workspace->handle());
        return workspace;
      }
    }
    return nullptr;
  }

  // A point of the pane where a click picks the visual, sought among the drawn points.
  static std::optional<plat::Point> SpotOf(VViewWorkspace& view, VVisualS3d& visual) {
    std::vector<VVisualS3d*> visuals;
    CollectVisuals(view.GetRoot(), visuals);
    std::map<const CS3dNode*, VVisualS3d*> owners;
    for (VVisualS3d* each : visuals) {
      if (each->GetAppearance() && each->GetAppearance()->GetNode())
        owners[each->GetAppearance()->GetNode()] = each;
    }
    ui::invalidate_rect(view.handle(), nullptr, false);
    ui::update_window(view.handle());
    const auto picture = view.GetOffscreenSurface()->bitmap()->cropped(
        {0, 0, static_cast<int32_t>(view.GetWidth()), static_cast<int32_t>(view.GetHeight())});
    const uint32_t background = picture->pixel(0, 0);
    for (int32_t y = 1; y < picture->height(); y += 2) {
      for (int32_t x = 1; x < picture->width(); x += 2) {
        if (picture->pixel(x, y) == background) continue;
        std::unique_ptr<CS3dObjectList> picked = view.Pick({x, y});
        VVisualS3d* owner = nullptr;
        for (int32_t i = 0; picked && !owner && i < picked->GetCount(); ++i) {
          for (const CS3dNode* at = picked->GetAt(i); at && !owner; at = at->GetParent()) {
            if (const auto found = owners.find(at); found != owners.end()) owner = found->second;
          }
        }
        if (picked) picked->FreeAll();
        if (owner == &visual) return plat::Point{x, y};
      }
    }
    return std::nullopt;
  }

  // The command chosen in the menu a right click on the pane's corner opens.
  void Choose(VViewWorkspace& view, uint32_t id) {
    ShowUpwards(view.handle());
    ui::pump_pending();
    shell::testing::ChooseAt(Input(), prompts(), view.handle(), {2, 2}, id);
    ui::pump_pending();
  }
  // The visuals clicked where they show, the first plainly and the others with Ctrl.
  void Pick(VViewWorkspace& view, const std::vector<plat::Point>& at) {
    for (size_t i = 0; i < at.size(); ++i) {
      if (i == 0) {
        Input().click(view.handle(), at[i]);
      } else {
        Input().click_with(ui::vk::kControl, view.handle(), at[i]);
      }
    }
    ui::pump_pending();
  }
  void AnswerValue(const std::string& text, uint32_t dialog = 152) {
    prompts()
        .expect_dialog(dialog)
        .set_field(std::to_string(ids::kEnterTextEditControl), text)
        .answer(plat::prompt::kDialogOk);
  }

  // The report's clock stopped at the time `t` in the middle of the walk's frame; the time set.
  static void SetTime(VValdrinViewerDoc& report, double t) {
    VValdrinTimeManager* clock = report.GetTimeManager();
    clock->Stop();
    EXPECT_TRUE(clock->SetTime(VDouble(t, clock->GetStartTime().GetUnit())));
    ui::pump_pending();
  }

  // Every object of the pane: its kind, name, colour, whether it shows, and what it draws where.
  static std::vector<std::string> Objects(VViewWorkspace& view) {
    ui::invalidate_rect(view.handle(), nullptr, false);
    ui::update_window(view.handle());
    std::vector<VVisualS3d*> visuals;
    CollectVisuals(view.GetRoot(), visuals);
    std::vector<std::string> objects;
    for (VVisualS3d* visual : visuals) {
      if (visual == view.GetRoot()) continue;
      char head[64];
      std::snprintf(head, sizeof head, " #%06X %s mode %d", visual->GetColour(),
                    visual->IsShown() && visual->IsPlaced() ? "shown" : "hidden",
                    visual->GetDrawMode());
      std::string object = visual->GetClassCode() + " " + visual->GetName() + head;
      if (auto* marker = dynamic_cast<VVisualS3dMarker*>(visual)) {
        C3Vector at;
        object += " diameter " + std::to_string(marker->GetDiameter());
        if (marker->GetDrawnPosition(at)) object += " at " + Point(at);
      }
      if (auto* stick = dynamic_cast<VVisualS3dStick*>(visual))
        object += " width " + std::to_string(stick->GetAbsoluteThickness());
      if (auto* plate = dynamic_cast<VVisualS3dForceplate*>(visual))
        object += " scale " + std::to_string(plate->GetScale());
      if (auto* ends = dynamic_cast<VAppearenceTwoEnded*>(visual->GetAppearance()))
        object += " from " + Point(ends->GetStart()) + " to " + Point(ends->GetEnd());
      if (auto* trace = dynamic_cast<VVisualS3dTrace*>(visual)) {
        object += " copies";
        for (int32_t frame : trace->GetCopyFrames()) object += " " + std::to_string(frame);
      }
      objects.push_back(object);
    }
    return objects;
  }
};

TEST_F(WorkspaceObjectsInBothProgramsTest, ObjectsMadeInThePaneComeBackWithTheirSettings) {
  const std::string folder = home().path() + "/reports/Objects";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* foot = FindSeries(trial, "RFT1");
  VDataTimeSeries* shank = FindSeries(trial, "RSK1");
  VDataTimeSeries* knee = FindSeries(trial, "RSK3");
  ASSERT_TRUE(foot != nullptr && shank != nullptr && knee != nullptr);
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *Bar(), {foot, shank, knee}));
  BarCommand(kShowObjects);
  VViewWorkspace* view = Workspace(report);
  ASSERT_NE(view, nullptr);
  const VUnit* frames = foot->GetTimeUnit();
  ASSERT_NE(frames, nullptr);
  // A time in the middle of a frame of the walk, while a foot stands on a plate.
  const double t =
      (std::floor((3.4 - frames->GetOffset()) * frames->GetScale()) + 0.25) / frames->GetScale() +
      frames->GetOffset();
  SetTime(*report, t);

  const std::map<VData*, plat::Point> at = shell::testing::MarkerPoints(Input(), *view, 3);
  ASSERT_EQ(at.size(), 3u) << "the three markers show apart in the pane";
  // A stick from the foot to the shank, 12 mm wide and traced over a few frames.
  Pick(*view, {at.at(foot), at.at(shank)});
  Choose(*view, ids::kWorkspaceCreateStick);
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 1u);
  std::optional<plat::Point> stick_at = SpotOf(*view, *sticks[0]);
  ASSERT_TRUE(stick_at.has_value());
  Pick(*view, {*stick_at});
  ASSERT_EQ(view->GetSelection().size(), 1u);
  AnswerValue("12");
  Choose(*view, ids::kWorkspaceSetWidth);
  Pick(*view, {*stick_at});
  Choose(*view, VVisualS3d::kCommandTrace);
  Pick(*view, {*stick_at});
  for (int32_t step = 1; step <= 4; ++step) SetTime(*report, t + step / frames->GetScale());
  SetTime(*report, t);

  // A plane through the three markers, a virtual point a quarter of the way from the foot to the
  // shank.
  Pick(*view, {at.at(foot), at.at(shank), at.at(knee)});
  Choose(*view, ids::kWorkspaceCreatePlane);
  Pick(*view, {at.at(foot), at.at(shank)});
  prompts()
      .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
      .set_field(std::to_string(VDlgVirtualMarkerSettings::kPrimaryControl), "25")
      .answer(plat::prompt::kDialogOk);
  Choose(*view, ids::kWorkspaceCreateVirtualPoint);
  // The knee's marker: 30 mm across, coloured, with its trajectory.
  Pick(*view, {at.at(knee)});
  AnswerValue("30");
  Choose(*view, ids::kWorkspaceSetMarkerDiameter);
  Pick(*view, {at.at(knee)});
  Choose(*view, VVisualS3d::kCommandShowTrajectory);
  Pick(*view, {at.at(knee)});
  prompts().expect_color().pick_color(0x00123456);
  Choose(*view, ids::kWorkspaceColour);

  // The plates beside them; the force vectors drawn twice as long.
  ASSERT_FALSE(shell::testing::SelectAllBarRows(Input(), *Bar(),
                                                trial->FindNodeOfType(element_type::kForcePlates))
                   .empty());
  BarCommand(kShowObjects);
  std::vector<VVisualS3dForceplate*> plates;
  CollectVisuals(view->GetRoot(), plates);
  ASSERT_EQ(plates.size(), 2u);
  // Seen from above, where the plates show.
  Input().click(view->handle(), {1, 1});
  Choose(*view, VViewWorkspace::kCommandAlignZ);
  std::optional<plat::Point> plate_at = SpotOf(*view, *plates[0]);
  if (!plate_at) plate_at = SpotOf(*view, *plates[1]);
  ASSERT_TRUE(plate_at.has_value());
  Pick(*view, {*plate_at});
  AnswerValue("2.00", 208);
  Choose(*view, ids::kWorkspaceSetScaleFactor);
  Input().click(view->handle(), {1, 1});
  SetTime(*report, t);
  EXPECT_TRUE(prompts().verify());

  const std::vector<std::string> made = Objects(*view);
  // What was made is there: the stick, the plane, the point, the trajectory, the trace copies,
  // the scaled plates.
  std::string all;
  for (const std::string& object : made) all += object + "\n";
  for (const char* kind : {"STK ", "TRD ", "TRJ ", "TRC ", "FVC ", "BFL "})
    EXPECT_NE(all.find(kind), std::string::npos) << kind << "missing in\n" << all;
  EXPECT_NE(all.find("diameter 0.030000"), std::string::npos) << all;
  EXPECT_NE(all.find("width 0.012000"), std::string::npos) << all;
  EXPECT_NE(all.find("#123456"), std::string::npos) << all;
  EXPECT_NE(all.find("scale 2.000000"), std::string::npos) << all;
  EXPECT_NE(all.find("RFT1%RSK1"), std::string::npos) << all;

  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = Workspace(report);
  ASSERT_NE(view, nullptr);
  SetTime(*report, t);
  EXPECT_EQ(Objects(*view), made) << "korvath";
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartViewer(folder);
  view = Workspace(ActiveReport());
  ASSERT_NE(view, nullptr);
  SetTime(*ActiveReport(), t);
  EXPECT_EQ(Objects(*view), made) << "valdrinviewer";
}

// The marker-based centre of mass of two markers given masses 1 and 3 through "Set Mass" stands,
// at two frames, a quarter of the way from the heavier to the lighter as the file puts them; so
// after the report is opened again in both programs.
TEST_F(WorkspaceObjectsInBothProgramsTest, TheMarkersCentreOfMassStandsWhereTheFilesMarkersPutIt) {
  const std::string file = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const MarkersInFile markers(file);
  ASSERT_GT(markers.LabelCount(), 2u);
  const std::string folder = home().path() + "/reports/Centre";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(file);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* foot = FindSeries(trial, "RFT1");
  VDataTimeSeries* shank = FindSeries(trial, "RSK1");
  ASSERT_TRUE(foot != nullptr && shank != nullptr);
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *Bar(), {foot, shank}));
  BarCommand(kShowObjects);
  VViewWorkspace* view = Workspace(report);
  ASSERT_NE(view, nullptr);
  const std::map<VData*, plat::Point> at = shell::testing::MarkerPoints(Input(), *view, 2);
  ASSERT_EQ(at.size(), 2u);
  Pick(*view, {at.at(foot)});
  AnswerValue("1");
  Choose(*view, ids::kWorkspaceSetMass);
  Pick(*view, {at.at(shank)});
  AnswerValue("3");
  Choose(*view, ids::kWorkspaceSetMass);
  VData* centre = foot->GetParent()->FindDataOfType(element_type::kMarkerCoM);
  ASSERT_NE(centre, nullptr);
  ASSERT_TRUE(shell::testing::DoubleClickBarRow(Input(), *Bar(), centre));
  ui::pump_pending();

  auto expect_centre = [&](VValdrinViewerDoc& shown, const std::string& program) {
    VViewWorkspace* pane = Workspace(&shown);
    ASSERT_NE(pane, nullptr) << program;
    std::vector<VVisualS3dSimpleCOM*> symbols;
    CollectVisuals(pane->GetRoot(), symbols);
    ASSERT_EQ(symbols.size(), 1u) << program;
    for (size_t k : {120u, 300u}) {
      SetTime(shown, k / markers.Rate());
      const C3Vector a = markers.At("RFT1", k);
      const C3Vector b = markers.At("RSK1", k);
      const C3Vector wanted((a.x + 3 * b.x) / 4, (a.y + 3 * b.y) / 4, (a.z + 3 * b.z) / 4);
      ASSERT_TRUE(symbols[0]->IsShown() && symbols[0]->IsPlaced()) << program << " frame " << k;
      const C3Vector drawn = symbols[0]->GetWorldTransform().Translation();
      EXPECT_NEAR(drawn.x, wanted.x, 1e-6) << program << " frame " << k;
      EXPECT_NEAR(drawn.y, wanted.y, 1e-6) << program << " frame " << k;
      EXPECT_NEAR(drawn.z, wanted.z, 1e-6) << program << " frame " << k;
    }
  };
  expect_centre(*report, "made");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  expect_centre(*report, "korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  expect_centre(*ActiveReport(), "valdrinviewer");
}

// A report made from a template whose workspace pane holds a stick and a trajectory made through
// the pane's menus: before the walk is applied to its placeholder the pane keeps them; once
// applied they are drawn as in the template's report, and so after a save, in both programs.
TEST_F(WorkspaceObjectsInBothProgramsTest, ObjectsOfATemplatesPaneDrawTheWalkAppliedToIt) {
  const std::string templates = home().path() + "/templates";
  std::filesystem::create_directories(templates);
  const std::string walk_file = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  auto start = [&] {
    StartAuthoring();
    VPreferences::Instance().template_directory = templates;
    VPreferences::Instance().report_root_directory = home().path() + "/reports";
  };
  start();
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ShowUpwards(report->GetFrame()->handle());
  VTreeNode* trial = ImportTrialAt(walk_file);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* foot = FindSeries(trial, "RFT1");
  VDataTimeSeries* shank = FindSeries(trial, "RSK1");
  VDataTimeSeries* knee = FindSeries(trial, "RSK3");
  ASSERT_TRUE(foot != nullptr && shank != nullptr && knee != nullptr);
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *Bar(), {foot, shank, knee}));
  BarCommand(kShowObjects);
  VViewWorkspace* view = Workspace(report);
  ASSERT_NE(view, nullptr);
  const double t = 3.4;
  SetTime(*report, t);
  const std::map<VData*, plat::Point> at = shell::testing::MarkerPoints(Input(), *view, 3);
  ASSERT_EQ(at.size(), 3u);
  Pick(*view, {at.at(foot), at.at(shank)});
  Choose(*view, ids::kWorkspaceCreateStick);
  Pick(*view, {at.at(knee)});
  Choose(*view, VVisualS3d::kCommandShowTrajectory);
  Input().click(view->handle(), {1, 1});
  SetTime(*report, t);
  std::vector<std::string> made = Objects(*view);
  ASSERT_GE(made.size(), 5u);
  // The subject's name is its trial's path, which is the report's own.
  made.erase(made.begin());

  // Saved as a template with the walk as its placeholder.
  const std::string path = templates + "/Walk.tpl";
  shell::testing::AnswerSaveAsTemplate(prompts(), path, *trial);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdSaveAsTemplate));

  // A report made from it: the objects wait for the placeholder's walk.
  shell::testing::AnswerNewFromTemplate(prompts(), path, "Run");
  ASSERT_TRUE(Command(VValdrinAuthorApp::kCmdNewFromTemplate));
  ui::pump_pending();
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  view = Workspace(report);
  ASSERT_NE(view, nullptr);
  std::vector<std::string> waiting = Objects(*view);
  ASSERT_FALSE(waiting.empty());
  waiting.erase(waiting.begin());
  ASSERT_EQ(waiting.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(waiting[i].substr(0, 3), made[i].substr(0, 3)) << waiting[i];

  // The walk applied to the placeholder.
  const std::string placeholder = report->GetRoot()->GetChild(0)->GetDisplayName();
  shell::testing::AnswerImportToPlaceholder(prompts(), walk_file, placeholder);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  ui::pump_pending();
  SetTime(*report, t);
  auto drawn = [&](VViewWorkspace& pane) {
    std::vector<std::string> objects = Objects(pane);
    if (!objects.empty()) objects.erase(objects.begin());
    return objects;
  };
  // The panes are made again from the layout once the placeholder is filled.
  view = Workspace(report);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(drawn(*view), made) << "applied";
  EXPECT_TRUE(prompts().verify());

  const std::string folder = home().path() + "/reports/Run";
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  RemoveOpenReportFolder(folder);
  start();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  SetTime(*report, t);
  ASSERT_NE(Workspace(report), nullptr);
  EXPECT_EQ(drawn(*Workspace(report)), made) << "korvath";
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  ASSERT_NE(Workspace(ActiveReport()), nullptr);
  SetTime(*ActiveReport(), t);
  EXPECT_EQ(drawn(*Workspace(ActiveReport())), made) << "valdrinviewer";
}

// A report whose pane holds a stick made through its menu, saved as a copy in another folder
// under another name: the copy, opened in both programs, draws the same objects from its own
// trial.
TEST_F(WorkspaceObjectsInBothProgramsTest, ACopySavedElsewhereDrawsThePanesObjects) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::string copy = home().path() + "/elsewhere/Gait";
  std::filesystem::create_directories(home().path() + "/elsewhere");
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* foot = FindSeries(trial, "RFT1");
  VDataTimeSeries* shank = FindSeries(trial, "RSK1");
  ASSERT_TRUE(foot != nullptr && shank != nullptr);
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *Bar(), {foot, shank}));
  BarCommand(kShowObjects);
  VViewWorkspace* view = Workspace(report);
  ASSERT_NE(view, nullptr);
  const double t = 2.0;
  SetTime(*report, t);
  const std::map<VData*, plat::Point> at = shell::testing::MarkerPoints(Input(), *view, 2);
  ASSERT_EQ(at.size(), 2u);
  Pick(*view, {at.at(foot), at.at(shank)});
  Choose(*view, ids::kWorkspaceCreateStick);
  Input().click(view->handle(), {1, 1});
  auto drawn = [&](VViewWorkspace& pane) {
    std::vector<std::string> objects = Objects(pane);
    // The subject is named by its trial's path, which starts with the report's name.
    if (!objects.empty()) objects.erase(objects.begin());
    return objects;
  };
  const std::vector<std::string> made = drawn(*view);
  ASSERT_EQ(made.size(), 3u);

  // File > Save As..., the new folder typed in its dialog.
  VPreferences::Instance().report_root_directory = home().path() + "/elsewhere";
  shell::testing::AnswerSaveAsNewFolder(prompts(), "Gait");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSaveAs));
  ASSERT_EQ(report->GetReportFolder(), copy);
  EXPECT_EQ(drawn(*Workspace(report)), made) << "saved as";
  StopProgram();
  RemoveOpenReportFolder(copy);

  StartAuthoring();
  report = OpenReport(copy);
  ASSERT_NE(report, nullptr);
  SetTime(*report, t);
  ASSERT_NE(Workspace(report), nullptr);
  EXPECT_EQ(drawn(*Workspace(report)), made) << "korvath";
  StopProgram();
  RemoveOpenReportFolder(copy);
  StartViewer(copy);
  ASSERT_NE(Workspace(ActiveReport()), nullptr);
  SetTime(*ActiveReport(), t);
  EXPECT_EQ(drawn(*Workspace(ActiveReport())), made) << "valdrinviewer";
}

}  // namespace
