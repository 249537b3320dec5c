#pragma once
// The trials the tests of a subject model import: points in millimetres, added and turned about
// the laboratory's axes; a hip that moves as a ball joint, with a pelvis walking along x and a
// thigh swinging about it; and the C3D file of subject Pat, whose marker set "Pat" lies beside
// the trial, imported into a new report of the authoring program, with the steps a person takes
// on Pat's folder to load and save a model. With them the texts of the files those tests read and
// write, and a folder found by its path of names.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <source_location>
#include <sstream>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DTestWriter.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/ReportAppFixture.h"
#include "subjectmodel/VDataSegment.h"

namespace shell::testing {

struct SPoint {
  double x, y, z;
};

inline SPoint Add(const SPoint& a, const SPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline SPoint Times(const SPoint& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline SPoint TurnedAboutX(const SPoint& p, double angle) {
  return {p.x, p.y * std::cos(angle) - p.z * std::sin(angle),
          p.y * std::sin(angle) + p.z * std::cos(angle)};
}
inline SPoint TurnedAboutY(const SPoint& p, double angle) {
  return {p.x * std::cos(angle) + p.z * std::sin(angle), p.y,
          -p.x * std::sin(angle) + p.z * std::cos(angle)};
}
inline SPoint TurnedAboutZ(const SPoint& p, double angle) {
  return {p.x * std::cos(angle) - p.y * std::sin(angle),
          p.x * std::sin(angle) + p.y * std::cos(angle), p.z};
}

// A hip that moves as a ball joint over 50 frames: the pelvis walks along x, tilting and turning
// a little; the thigh swings, rolls out and turns about its head, which lies 25 85 -65 mm in the
// pelvis and 8 -6 410 mm in the thigh (from its origin at the knee, up the thigh).
constexpr int kHipFrames = 50;
inline const SPoint kHipInPelvis = {25.0, 85.0, -65.0};
inline const SPoint kHipInThigh = {8.0, -6.0, 410.0};

inline double HipPhase(int frame) { return 2.0 * 3.14159265358979323846 * frame / kHipFrames; }
// A pelvis point (in its frame) in the laboratory.
inline SPoint InMovingPelvis(int frame, const SPoint& p) {
  const double t = HipPhase(frame);
  const SPoint turned = TurnedAboutZ(
      TurnedAboutX(TurnedAboutY(p, 0.08 * std::sin(2 * t)), 0.06 * std::sin(t)), 0.1 * std::cos(t));
  return Add({20.0 * frame, 5.0 * std::sin(t), 900.0 + 10.0 * std::sin(2 * t)}, turned);
}
inline SPoint MovingHip(int frame) { return InMovingPelvis(frame, kHipInPelvis); }
// A thigh point (in its frame) in the laboratory: turned about the hip, first in flexion, then
// out and about the thigh's length, then with the pelvis.
inline SPoint InMovingThigh(int frame, const SPoint& p) {
  const double t = HipPhase(frame);
  const SPoint from_hip = Add(p, Times(kHipInThigh, -1.0));
  const SPoint in_pelvis = TurnedAboutZ(
      TurnedAboutX(TurnedAboutY(from_hip, 0.45 * std::sin(t)), 0.14 * std::sin(2 * t + 0.3)),
      0.1 * std::cos(t));
  return InMovingPelvis(frame, Add(kHipInPelvis, in_pelvis));
}

// The defining markers of the pelvis and the left thigh: each one's origin and its anterior,
// lateral and proximal markers.
inline const std::vector<std::string> kLegMarkers = {"PELO", "PELA", "PELL", "PELP",
                                                     "LFEO", "LFEA", "LFEL", "LFEP"};

// The defining markers of the moving pelvis and thigh at the frame, in the order of kLegMarkers.
inline std::vector<SPoint> MovingLegMarkers(int frame) {
  return {InMovingPelvis(frame, {0, 0, 0}),   InMovingPelvis(frame, {100, 0, 0}),
          InMovingPelvis(frame, {0, 100, 0}), InMovingPelvis(frame, {0, 0, 150}),
          InMovingThigh(frame, {0, 0, 0}),    InMovingThigh(frame, {100, 0, 0}),
          InMovingThigh(frame, {0, 100, 0}),  InMovingThigh(frame, {0, 0, 400})};
}

// The points as the samples of a frame, each one valid.
inline std::vector<c3dtest::PointSample> Samples(const std::vector<SPoint>& points) {
  std::vector<c3dtest::PointSample> samples;
  for (const SPoint& p : points) {
    samples.push_back(
        {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 0});
  }
  return samples;
}

// The C3D trial of subject Pat, whose marker set "Pat" lies beside it: the markers of the labels
// in millimetres, 50 frames a second, each frame's samples from `frame`.
inline std::string PatTrial(const std::vector<std::string>& labels, int frames,
                            const std::function<std::vector<c3dtest::PointSample>(int)>& frame) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddGroup("SUBJECTS");
  w.AddInts("POINT", "USED", {static_cast<int16_t>(labels.size())});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", labels);
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {0});
  w.AddStrings("SUBJECTS", "NAMES", {"Pat"});
  w.AddStrings("SUBJECTS", "MARKER_SETS", {"Pat"});
  w.AddInts("SUBJECTS", "USES_PREFIXES", {0});
  for (int f = 0; f < frames; ++f) w.AddFrame(frame(f));
  return w.Write();
}

// The text of the file at the path, byte for byte.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with the first place of `part` replaced by `by`.
inline std::string Replaced(std::string text, const std::string& part, const std::string& by) {
  const size_t at = text.find(part);
  if (at != std::string::npos) text.replace(at, part.size(), by);
  return text;
}

// The folder down the names from `top`, each the first child of its name; null where one is
// missing.
inline VTreeNode* FolderAt(VTreeNode* top, const std::vector<std::string>& names) {
  VTreeNode* at = top;
  for (const std::string& name : names) {
    VTreeNode* next = nullptr;
    for (int32_t i = 0; at && i < at->GetChildCount() && !next; ++i) {
      if (at->GetChild(i)->GetDisplayName() == name) next = at->GetChild(i);
    }
    at = next;
  }
  return at;
}

// A new report of the authoring program with a trial of Pat imported into it, and Pat's folder
// in it, on which a model file is loaded and saved through the data bar and the File menu.
class PatTrialFixture : public ReportAppFixture {
 protected:
  // File > New into reports/`report`, then the trial imported from trials/Walk.c3d with the
  // marker set Pat.mkr beside it.
  void ImportPatTrial(const std::string& report, const std::string& trial_file) {
    std::filesystem::create_directories(home().path() + "/trials");
    std::filesystem::create_directories(home().path() + "/reports/" + report);
    VPreferences::Instance().report_root_directory = home().path() + "/reports/" + report;
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
    app_->on_file_new();
    plat::ui::pump_pending();
    ASSERT_NE(ActiveReport(), nullptr);
    home().write_file("trials/Pat.mkr", plat::testkit::read_test_data("subjectmodel/Pat.mkr"));
    trial_ = ImportTrialAt(home().write_file("trials/Walk.c3d", trial_file));
    ASSERT_NE(trial_, nullptr);
    for (int32_t i = 0; i < trial_->GetChildCount(); ++i) {
      if (trial_->GetChild(i)->GetDisplayName() == "Pat") pat_ = trial_->GetChild(i);
    }
    ASSERT_NE(pat_, nullptr);
    ASSERT_NE(pat_->FindNode("LFemur", true), nullptr) << "the marker set's bones";
  }

  VDataSegment* Segment(const std::string& name) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(pat_->FindNode(name, true));
    return folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
  }

  // A segment finds its defining markers among the trajectories of its subject; where it does
  // not look inside the trial's Trajectories folder, they are put beside it.
  void PutTheMarkersBesideTheSegments() {
    VTreeNode* trajectories = pat_->FindNodeOfType(element_type::kTrajectories);
    ASSERT_NE(trajectories, nullptr);
    while (trajectories->GetDataCount() > 0) {
      VRef<VData> marker(trajectories->GetData(0));
      trajectories->RemoveElement(marker.get());
      pat_->AddData(marker.get());
    }
    for (const char* bone : {"Pelvis", "LFemur"}) Segment(bone)->ResolveMarkers();
  }

  VMainFrame& Frame() { return *app_->GetMainFrame(); }
  // The folder selected in the data bar as a person selects it: a click on its item in the bar's
  // tree, each closed folder above it opened first.
  bool ClickFolder(VTreeNode* folder,
                   std::source_location where = std::source_location::current()) {
    return ClickBarFolder(Input(), *Frame().GetTreeDialogbar(), folder, where);
  }

  // File > Load Subject Model on Pat: Yes to replacing the skeleton (and the muscle set when Pat
  // has one), and the answer given to scaling.
  void LoadModel(const std::string& path, bool scale) {
    ASSERT_TRUE(ClickFolder(pat_));
    const bool has_muscle_set = pat_->FindNodeOfType(element_type::kMuscleSet) != nullptr;
    prompts().expect_file_open().pick_file(path);
    prompts()
        .expect_message_box(resources::ids::kModelReplaceFolder)
        .answer(plat::prompt::kAnswerYes);
    if (has_muscle_set) {
      prompts()
          .expect_message_box(resources::ids::kModelReplaceFolder)
          .answer(plat::prompt::kAnswerYes);
    }
    prompts()
        .expect_message_box(resources::ids::kModelScaleQuestion)
        .answer(scale ? plat::prompt::kAnswerYes : plat::prompt::kAnswerNo);
    ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
    ASSERT_TRUE(prompts().verify());
  }

  // File > Save Subject Model As on Pat, into the file of the name in the home folder: its text.
  std::string SaveModelAs(const std::string& name) {
    const std::string path = home().file(name);
    EXPECT_TRUE(ClickFolder(pat_));
    prompts().expect_file_save().pick_file(path);
    EXPECT_TRUE(Choose(VFileManager::kCommandSaveSubjectModelAs));
    EXPECT_TRUE(prompts().verify());
    return ReadFile(path);
  }

  VTreeNode* trial_ = nullptr;
  VTreeNode* pat_ = nullptr;
};

}  // namespace shell::testing
