// The force plate's visuals: the arrow from the point of application (threshold, scale), the
// children a plate makes, the butterfly's fan over the longest stance, the commands that show
// and hide them, and the plate's record with its scale.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDouble.h"
#include "datamodel/VVectorTriple.h"
#include "platform/menu/Menu.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "scene3d/tests/KindFixture.h"

namespace {

struct Force {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class ForcePlateVisualTest : public KindFixture {
 protected:
  void SetUp() override {
    KindFixture::SetUp();
    VPreferences::Instance().force_plate_threshold = 20;
    VPreferences::Instance().save_active_fp = 0;
  }

  // A 0.6 m by 0.4 m plate at z = 0, centre (0.3, 0.2, 0), frames at 100 Hz; the moment is 0
  // about the centre, so every force acts at the centre.
  VDataTimeForcePlate* AddPlate(const std::vector<Force>& forces) {
    VUnit* m = VUnitManager::Instance().FindUnit("m");
    VUnit* n = VUnitManager::Instance().FindUnit("N");
    VUnit* nm = VUnitManager::Instance().FindUnit("Nm");
    const auto frames = static_cast<int32_t>(forces.size());
    VRef<VDataTimeForcePlate> plate =
        MakeRef<VDataTimeForcePlate>(frames, VVector(0.6, 0.4, 0.0, m), VVector(0.0, 0.4, 0.0, m),
                                     VVector(0.0, 0.0, 0.0, m), VVector(0.6, 0.0, 0.0, m));
    plate->SetName("Plate 1");
    if (frames > 0) {
      const VDouble period(frames / 100.0, VUnitManager::Instance().FindUnit("s"));
      const VDouble count(frames);
      plate->SetProperty("TimePeriod", "", &period);
      plate->SetProperty("FrameRange", "", &count);
    }
    for (int32_t f = 0; f < frames; ++f) {
      const Force& F = forces[static_cast<size_t>(f)];
      plate->SetValueAt(
          f,
          std::make_unique<VVectorTriple>(VVector(F.x, F.y, F.z, n), VVector(0.0, 0.0, 0.0, nm),
                                          VVector(0.3, 0.2, 0.0, m)),
          nullptr);
    }
    trial_->AddData(plate.get());
    return plate.get();
  }

  VVisualS3dForceplate* Show(VDataTimeForcePlate& plate) {
    auto* visual = dynamic_cast<VVisualS3dForceplate*>(plate.CreateVisual(1, subject_));
    if (!visual)
      visual = static_cast<VVisualS3dForceplate*>(MakeWorkspaceForcePlateVisual(plate, subject_));
    root_->AttachToScene(scene_.get());
    return visual;
  }

  template <typename T>
  static T* Child(VVisual* parent) {
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
      if (auto* child = dynamic_cast<T*>(parent->ChildAt(i))) return child;
    }
    return nullptr;
  }
};

TEST_F(ForcePlateVisualTest, ArrowRunsFromThePointOfApplicationOnlyAboveTheThreshold) {
  VDataTimeForcePlate* plate = AddPlate({{0, 0, 20}, {100, 0, 500}, {0, 0, 5}});
  VVisualS3dForceplate* visual = MakeWorkspaceForcePlateVisual(*plate, subject_)
                                     ? Child<VVisualS3dForceplate>(subject_)
                                     : nullptr;
  ASSERT_NE(visual, nullptr);
  ASSERT_NE(Child<VVisualS3dButterfly>(visual), nullptr);
  root_->AttachToScene(scene_.get());
  auto* arrow = Child<VVisualS3dForceVector>(visual);
  ASSERT_NE(arrow, nullptr);
  // One loaded sample makes no fan: the butterfly that can show nothing leaves the plate.
  EXPECT_EQ(Child<VVisualS3dButterfly>(visual), nullptr);

  // Exactly the threshold draws nothing.
  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.0));
  EXPECT_FALSE(arrow->IsPlaced());

  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.01));
  ASSERT_TRUE(arrow->IsPlaced());
  auto* ends = dynamic_cast<VAppearenceTwoEnded*>(arrow->GetAppearance());
  ASSERT_NE(ends, nullptr);
  const C3Vector shown = ends->GetEnd();
  EXPECT_NEAR(ends->GetStart().x, 0.3, 1e-9);
  EXPECT_NEAR(ends->GetStart().y, 0.2, 1e-9);
  EXPECT_NEAR(shown.x, 0.3 + 0.1, 1e-9);
  EXPECT_NEAR(shown.z, 0.5, 1e-9);

  // Scale 2: twice as long from the same start.
  visual->SetProperty(VVisualS3dForceplate::kPropertyScale, VDouble(2.0));
  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.01));
  EXPECT_NEAR(ends->GetStart().x, 0.3, 1e-9);
  EXPECT_NEAR(ends->GetEnd().x, 0.3 + 0.2, 1e-9);
  EXPECT_NEAR(ends->GetEnd().z, 1.0, 1e-9);

  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.02));
  EXPECT_FALSE(arrow->IsPlaced());
  // The plate itself stands at every time, and the floor's box takes in its corners.
  EXPECT_TRUE(visual->IsPlaced());
  VBoundingBox box;
  root_->GetProperty(VVisualS3d::kPropertyBounds, box);
  ASSERT_TRUE(box.IsSet());
  EXPECT_NEAR(box.Minimum().x, 0.0, 1e-9);
  EXPECT_NEAR(box.Maximum().x, 0.6, 1e-9);
  EXPECT_NEAR(box.Maximum().y, 0.4, 1e-9);
}

TEST_F(ForcePlateVisualTest, APlateWithoutSamplesHasNeitherArrowNorButterfly) {
  VDataTimeForcePlate* plate = AddPlate({});
  ASSERT_NE(MakeWorkspaceForcePlateVisual(*plate, subject_), nullptr);
  auto* visual = Child<VVisualS3dForceplate>(subject_);
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->GetChildCount(), 0);
  root_->AttachToScene(scene_.get());
  EXPECT_NE(visual->GetAppearance(), nullptr);
  // A second drop of the same plate adds nothing.
  EXPECT_EQ(MakeWorkspaceForcePlateVisual(*plate, subject_), nullptr);
  EXPECT_EQ(subject_->GetChildCount(), 1);
}

TEST_F(ForcePlateVisualTest, ButterflyFansOverTheLongestStanceWithOneLinePerTenthOfAMetre) {
  struct Case {
    const char* what;
    std::vector<Force> forces;
    size_t lines;
  };
  // Tips move 0.05 m per sample in x (50 N); the first and last samples are unloaded.
  std::vector<Force> stance{{0, 0, 0}};
  for (int i = 0; i < 8; ++i) stance.push_back({50.0 * i, 0, 500});
  stance.push_back({0, 0, 0});
  // 0.35 m of tip path + the closing step gives trunc(path / 0.1) lines, at most one per sample.
  const Case cases[] = {
      {"a long stance", stance, 0},
      {"a stance still open at the end is not counted", {{0, 0, 0}, {0, 0, 500}, {500, 0, 500}}, 0},
      {"nothing above the threshold", {{0, 0, 5}, {0, 0, 10}, {0, 0, 5}}, 0},
      // Same base, same direction: one line, the higher tip kept.
      {"one direction", {{0, 0, 0}, {0, 0, 300}, {0, 0, 600}, {0, 0, 900}, {0, 0, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VDataTimeForcePlate* plate = AddPlate(c.forces);
    auto* butterfly = new VVisualS3dButterfly(plate);
    std::vector<C3Vector> tips;
    std::vector<C3Vector> bases;
    butterfly->BuildFan(tips, bases);
    EXPECT_EQ(tips.size(), bases.size());
    if (std::string(c.what) == "a long stance") {
      // Tip path: 7 steps of 0.05 m, then 0.35 + 0.5 back to the unloaded end: n = 8 at most
      // by samples; here trunc(1.2 / 0.1) = 12, limited to 9 samples of the run, all distinct.
      EXPECT_GE(tips.size(), 2u);
      EXPECT_LE(tips.size(), 9u);
      for (const C3Vector& base : bases) EXPECT_NEAR(base.z, 0.001, 1e-12);
    } else if (std::string(c.what) == "one direction") {
      ASSERT_EQ(tips.size(), 1u);
      EXPECT_NEAR(tips[0].z, 0.9, 1e-9);
    } else {
      EXPECT_EQ(tips.size(), c.lines);
    }
    butterfly->Release();
  }
}

TEST_F(ForcePlateVisualTest, AShortStanceGivesAtMostOneLinePerTenthOfAMetre) {
  // Tip path: three steps of 0.05 m in x and the step of 0.21 m back to the unloaded sample,
  // 0.36 m in all: trunc(0.36 / 0.1) = 3 samples looked at, of which the unloaded one draws
  // no line.
  VDataTimeForcePlate* plate =
      AddPlate({{0, 0, 0}, {0, 0, 150}, {50, 0, 150}, {100, 0, 150}, {150, 0, 150}, {0, 0, 0}});
  auto* butterfly = new VVisualS3dButterfly(plate);
  std::vector<C3Vector> tips;
  std::vector<C3Vector> bases;
  butterfly->BuildFan(tips, bases);
  EXPECT_EQ(tips.size(), 2u);
  ASSERT_EQ(bases.size(), 2u);
  EXPECT_NEAR(tips[0].x, 0.3, 1e-9);
  EXPECT_NEAR(tips[1].x, 0.3 + 0.1, 1e-9);
  butterfly->Release();
}

TEST_F(ForcePlateVisualTest, CommandsShowAndHideTheArrowAndTheFanOfASelectedPlate) {
  std::vector<Force> forces{{0, 0, 0}};
  for (int i = 0; i < 8; ++i) forces.push_back({50.0 * i, 0, 500});
  forces.push_back({0, 0, 0});
  VDataTimeForcePlate* plate = AddPlate(forces);
  MakeWorkspaceForcePlateVisual(*plate, subject_);
  auto* visual = Child<VVisualS3dForceplate>(subject_);
  ASSERT_NE(visual, nullptr);
  root_->AttachToScene(scene_.get());
  auto* arrow = Child<VVisualS3dForceVector>(visual);
  auto* fan = Child<VVisualS3dButterfly>(visual);
  ASSERT_NE(fan->GetAppearance(), nullptr);
  EXPECT_TRUE(fan->IsShown());

  // Not selected: the menu offers no toggle.
  EXPECT_EQ(VisualsMenu().find(32804), nullptr);
  EXPECT_TRUE(fan->IsShown());
  visual->SetSelected(1);
  EXPECT_TRUE(VisualsMenu().find(32804)->is_checked()) << "the fan shows";
  Choose(32804);
  EXPECT_FALSE(fan->IsShown());
  Choose(32809);  // "Show Butterflies"
  EXPECT_TRUE(fan->IsShown());
  Choose(32808);  // "Hide Force Vectors"
  EXPECT_FALSE(arrow->IsVisible());
  Choose(32807);  // "Show Force Vectors"
  EXPECT_TRUE(arrow->IsVisible());

  // The menu of the selected plate: the "Forceplate" popup and the fan's items.
  plat::menu::Menu menu;
  root_->AddContextMenuItems(menu, 0, 0);
  EXPECT_TRUE(menu.find(33153));
  EXPECT_TRUE(menu.find(32806));
  EXPECT_TRUE(menu.find(32808));
  EXPECT_EQ(menu.state(33382, 0) & 1u, 1u);  // "Moment" greyed without "Distance from Origin"
}

TEST_F(ForcePlateVisualTest, RecordKeepsTheScaleAndRebuildsTheChildren) {
  VDataTimeForcePlate* plate = AddPlate({{0, 0, 0}, {0, 0, 500}, {0, 0, 0}});
  MakeWorkspaceForcePlateVisual(*plate, subject_);
  auto* visual = Child<VVisualS3dForceplate>(subject_);
  visual->SetProperty(VVisualS3dForceplate::kPropertyScale, VDouble(3.5));
  const std::string bytes = Write(*subject_);

  auto* copy = new VVisualS3dSubject("Walk");
  Read(*copy, bytes);
  auto* read = Child<VVisualS3dForceplate>(copy);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetData(), plate);
  EXPECT_DOUBLE_EQ(read->GetScale(), 3.5);
  VDouble scale;
  EXPECT_EQ(read->GetProperty(VVisualS3dForceplate::kPropertyScale, scale), 1);
  EXPECT_DOUBLE_EQ(scale.AsDouble(), 3.5);
  EXPECT_NE(Child<VVisualS3dForceVector>(read), nullptr);
  EXPECT_NE(Child<VVisualS3dButterfly>(read), nullptr);
  copy->Release();
}

}  // namespace
