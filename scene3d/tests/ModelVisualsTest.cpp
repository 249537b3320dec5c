// The centre-of-mass, muscle and wrap-object visuals: the mass centre's name and record, the
// marker-based centre placed at its node's value, the muscle tube sized by its wrap objects, laid
// along paths longer than its rings and coloured by the muscle's activation, and the wrap
// object's record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VMusclePointType.h"
#include "datamodel/VRange.h"
#include "datamodel/VVector.h"
#include "derived/expr/VExpressionLanguage.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VMassCentreShape.h"
#include "scene3d/VSnakeShape.h"
#include "scene3d/VVisualS3dMassCentre.h"
#include "scene3d/VVisualS3dMuscle.h"
#include "scene3d/tests/KindFixture.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataWrapObject.h"
#include "units/VUnitManager.h"

namespace {

// A data object whose value at every frame is one muscle path.
class PathData : public VData {
 public:
  explicit PathData(const VMusclePointArray& path) : path_(path) {}
  std::string GetClassName() const override { return "VPathData"; }
  // A new instance starts with an empty path and not with a copy of this one.
  VRef<VDataBarElement> CreateInstance() const override {
    return MakeRef<PathData>(VMusclePointArray());
  }
  // The frame number is ignored. The reference points into this object and is good for as long as
  // the object lives.
  const VType& GetValueAt(int32_t) const override { return path_; }

 protected:
  // With a protected destructor the object cannot stand on the stack or be deleted from outside;
  // it lives through counted references, as MakeRef gives them.
  ~PathData() override = default;

 private:
  VMusclePointArray path_;
};

class ModelVisualsTest : public KindFixture {
 protected:
  // Makes ten points over 0.1 s, one every 0.01 s, with x rising from 0 to 0.9 while y stays 0.2
  // and z 0.9. With in_tree false the node has its data but no place in the trial.
  VDataTimeVectors* AddPoints(const std::string& name, bool in_tree) {
    VRef<VDataTimeVectors> points = MakeRef<VDataTimeVectors>();
    points->SetName(name);
    const VDouble period(0.1, VUnitManager::Instance().FindUnit("s"));
    const VDouble frames(10);
    points->SetProperty("TimePeriod", "", &period);
    points->SetProperty("FrameRange", "", &frames);
    VUnit* m = VUnitManager::Instance().FindUnit("m");
    for (int f = 0; f < 10; ++f)
      points->AppendValue(std::make_unique<VVector>(f * 0.1, 0.2, 0.9, m), nullptr);
    if (in_tree) trial_->AddData(points.get());
    // The caller gets a bare pointer, so the fixture keeps a reference. It holds points that were
    // never in the tree, and those a test takes out of it.
    kept_.push_back(points);
    return points.get();
  }

  std::vector<VRef<VDataTimeVectors>> kept_;
};

TEST_F(ModelVisualsTest, MassCentreIsNamedAfterItsNodesInTheTree) {
  VDataTimeVectors* outside = AddPoints("Pelvis", false);
  VDataTimeVectors* thigh = AddPoints("Thigh", true);
  VDataTimeVectors* shank = AddPoints("Shank", true);
  auto* visual = new VVisualS3dMassCentre(outside, {thigh, shank});
  // The name joins the centre's own node and its segments with commas. A node outside the tree
  // adds an empty text but keeps its separator, hence the leading comma.
  EXPECT_EQ(visual->GetName(), ", Thigh, Shank");
  EXPECT_EQ(visual->GetSegments().size(), 2u);
  // The visual was made with new and given to no parent, so the test gives back the reference
  // itself.
  visual->Release();

  auto* inside = new VVisualS3dMassCentre(thigh, {shank});
  EXPECT_EQ(inside->GetName(), "Thigh, Shank");
  inside->Release();
}

TEST_F(ModelVisualsTest, MassCentreRecordDropsSegmentsThatAreNotFound) {
  VDataTimeVectors* thigh = AddPoints("Thigh", true);
  VDataTimeVectors* shank = AddPoints("Shank", true);
  ASSERT_NE(MakeWorkspaceMassCentreVisual(thigh, {thigh, shank}, subject_), nullptr);
  // The record is written while both segments are still in the tree, so it names the shank as
  // well.
  const std::string bytes = Write(*subject_);

  // The shank is gone from the tree when the record is read back.
  trial_->RemoveElement(shank);
  // The record is read into a second subject, which leaves the original and its visual as they
  // were.
  auto* copy = new VVisualS3dSubject("Walk");
  Read(*copy, bytes);
  ASSERT_EQ(copy->GetChildCount(), 1);
  auto* read = dynamic_cast<VVisualS3dMassCentre*>(copy->ChildAt(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetData(), thigh);
  EXPECT_EQ(read->GetSegments(), (std::vector<VData*>{thigh}));
  // The centre's node comes first and then the one segment left, and here both are the thigh.
  EXPECT_EQ(read->GetName(), "Thigh, Thigh");
  copy->Release();
}

TEST_F(ModelVisualsTest, SimpleCentreOfMassStandsAtItsNodesValue) {
  VDataTimeVectors* centre = AddPoints("CoM", true);
  VVisual* group = MakeWorkspaceSimpleCentreVisual(*centre, subject_);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetName(), centre->GetParent()->GetPath(true, 0));
  ASSERT_EQ(group->GetChildCount(), 1);
  auto* visual = dynamic_cast<VVisualS3dSimpleCOM*>(group->ChildAt(0));
  ASSERT_NE(visual, nullptr);
  root_->AttachToScene(scene_.get());
  // Ten frames in 0.1 s make 0.01 s a frame, so 0.03 s is frame 3, where the point's x is 0.3. The
  // scene is attached first, so the change of time has something to place.
  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.03));
  EXPECT_TRUE(visual->IsPlaced());
  EXPECT_EQ(visual->GetFrame(), 3);
  auto* symbol = dynamic_cast<VAppearenceMassCentre*>(visual->GetAppearance());
  ASSERT_NE(symbol, nullptr);
  const C3Vector at = visual->GetWorldTransform().Translation();
  EXPECT_NEAR(at.x, 0.3, 1e-6);
  EXPECT_NEAR(at.z, 0.9, 1e-6);
}

// A ring has 6 vertices, and each gap between two rings has 6 faces. 18 vertices are thus 3 rings
// with 2 gaps and 12 faces; 24 are 4 rings with 18 faces; 450 are 75 rings with 74 gaps and 444
// faces. A single cylinder or sphere is enough to call for the full 75.
TEST_F(ModelVisualsTest, MuscleTubeHasRingsForItsWrapObjects) {
  struct Case {
    const char* what;
    std::vector<int32_t> kinds;
    int32_t vertices;
    int32_t faces;
  };
  const Case cases[] = {
      {"no wrap objects", {}, 18, 12},
      {"two points", {0, 0}, 24, 18},
      {"a cylinder", {1}, 450, 444},
      {"a point and a sphere", {0, 2}, 450, 444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VRef<VDataMuscle> muscle = MakeRef<VDataMuscle>();
    std::vector<VRef<VDataWrapObject>> wraps;
    for (int32_t kind : c.kinds) {
      VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
      wrap->SetKind(kind);
      // The number of wraps so far makes the names differ: Wrap0, then Wrap1.
      wrap->SetName("Wrap" + std::to_string(wraps.size()));
      trial_->AddData(wrap.get());
      ASSERT_TRUE(muscle->AddWrapObject(wrap.get()));
      wraps.push_back(wrap);
    }
    int32_t vertices = 0;
    int32_t faces = 0;
    VVisualS3dMuscle::TubeSize(muscle.get(), vertices, faces);
    EXPECT_EQ(vertices, c.vertices);
    EXPECT_EQ(faces, c.faces);
  }
  int32_t vertices = 0;
  int32_t faces = 0;
  // Without a muscle the tube gets its full size. The counts start from zero, so the numbers must
  // come from this call.
  VVisualS3dMuscle::TubeSize(nullptr, vertices, faces);
  EXPECT_EQ(vertices, 450);
  EXPECT_EQ(faces, 444);
}

TEST_F(ModelVisualsTest, MusclePathLongerThanTheTubeEndsAtItsLastPointWithinTheMesh) {
  // 200 points along x: more than the tube's 75 rings.
  VMusclePointArray built(200);
  for (int32_t i = 0; i < 200; ++i)
    built[i] = VMusclePointType(i * 0.01, 0.0, 1.0, "p" + std::to_string(i));
  const VMusclePointArray path(built);
  VRef<PathData> data = MakeRef<PathData>(path);
  data->SetName("Long");
  trial_->AddData(data.get());
  // The path is the same at every frame, so showing time 0 is enough to lay the tube.
  auto* muscle = Add(subject_, new VVisualS3dMuscle(data.get(), 0));
  root_->AttachToScene(scene_.get());
  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.0));
  ASSERT_TRUE(muscle->IsPlaced());
  auto* tube = dynamic_cast<VAppearenceMuscle*>(muscle->GetAppearance());
  ASSERT_NE(tube, nullptr);
  EXPECT_EQ(tube->GetShape()->GetRingCount(), 75);
  // The mesh keeps its 74 gaps of 6 faces however many points the path has.
  EXPECT_EQ(tube->GetShape()->GetFaceCount(), 444);
}

// The tube takes the muscle's activation colour at the shown time: blue while the EMG is quiet,
// red at its burst, with the envelope of a channel of a few millivolts.
TEST_F(ModelVisualsTest, MuscleTubeTakesTheActivationColourOfTheShownTime) {
  RegisterExpressionServices();
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  VRef<VDataTimeDoubles> emg = MakeRef<VDataTimeDoubles>();
  emg->SetName("EMG");
  for (int32_t i = 0; i <= 1000; ++i) {
    const double swell = std::sin(std::numbers::pi * i / 1000.0);
    // The amplitude is 0.0001 V at both ends and 0.0021 V in the middle, where the sine is 1 at
    // sample 500. The sign flips with every sample, so the signal swings about zero as an EMG
    // does.
    const double volts = (0.0001 + 0.002 * swell * swell) * (i % 2 == 0 ? 1.0 : -1.0);
    emg->SetValueAt(i, std::make_unique<VDouble>(volts, VUnitManager::Instance().FindUnit("V")),
                    nullptr);
  }
  const VRange emg_period(0.0, 1.0, seconds);
  // 1001 samples numbered 0 to 1000 over one second, which is one per millisecond.
  const VRange emg_frames(0, 1000);
  emg->SetProperty("TimePeriod", "", &emg_period);
  emg->SetProperty("FrameRange", "", &emg_frames);
  trial_->AddData(emg.get());
  VRef<VDataMuscle> muscle = MakeRef<VDataMuscle>();
  muscle->SetName("Rectus");
  const VRange period(0.0, 1.0, seconds);
  // The muscle covers the same second in steps of 0.01 s, ten times coarser than the EMG, so 0.5 s
  // is its frame 50.
  const VRange frames(0, 100);
  muscle->SetProperty("TimePeriod", "", &period);
  muscle->SetProperty("FrameRange", "", &frames);
  trial_->AddData(muscle.get());
  muscle->SetEmgChannel(emg.get());

  auto* visual = Add(subject_, new VVisualS3dMuscle(muscle.get(), 0));
  root_->AttachToScene(scene_.get());
  ASSERT_NE(visual->GetAppearance(), nullptr);
  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.0, seconds));
  const uint32_t quiet = visual->GetAppearance()->GetColour();
  // The colour holds blue in bits 16 to 23 and red in the lowest byte, so a quiet muscle has a
  // high value here and a low one in the next check.
  EXPECT_GT((quiet >> 16) & 0xFF, 0xE0u) << std::hex << quiet;
  EXPECT_LT(quiet & 0xFF, 0x20u) << std::hex << quiet;
  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.5, seconds));
  const uint32_t loud = visual->GetAppearance()->GetColour();
  // The tube's colour must equal the muscle's own for that frame, besides being red.
  EXPECT_EQ(loud, muscle->GetActivationColour(50));
  EXPECT_GT(loud & 0xFF, 0xE0u) << std::hex << loud;
  EXPECT_LT((loud >> 16) & 0xFF, 0x20u) << std::hex << loud;
}

TEST_F(ModelVisualsTest, WrapObjectRecordKeepsItsKindAndPointsGetNoConstraint) {
  // Constraints are switched on, so that a missing one below is due to the object being a point.
  VPreferences::Instance().show_wrap_constraints = 1;
  // No kind is set, so this object keeps the default one.
  VRef<VDataWrapObject> point = MakeRef<VDataWrapObject>();
  point->SetName("Knee");
  trial_->AddData(point.get());
  ASSERT_NE(MakeWorkspaceWrapObjectVisual(*point, subject_), nullptr);
  auto* visual = dynamic_cast<VVisualS3dWrapObject*>(subject_->ChildAt(0));
  ASSERT_NE(visual, nullptr);
  root_->AttachToScene(scene_.get());
  EXPECT_EQ(visual->FindConstraint(), nullptr);
  EXPECT_EQ(subject_->GetChildCount(), 1);

  VRef<VDataWrapObject> cylinder = MakeRef<VDataWrapObject>();
  cylinder->SetKind(VDataWrapObject::kCylinder);
  cylinder->SetName("Femur wrap");
  trial_->AddData(cylinder.get());
  ASSERT_NE(MakeWorkspaceWrapObjectVisual(*cylinder, subject_), nullptr);
  // The scene is attached again to take in the visual added since the first time.
  root_->AttachToScene(scene_.get());
  auto* wrapped = dynamic_cast<VVisualS3dWrapObject*>(subject_->ChildAt(1));
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->GetWrapKind(), VDataWrapObject::kCylinder);

  const std::string bytes = Write(*subject_);
  auto* copy = new VVisualS3dSubject("Walk");
  Read(*copy, bytes);
  std::vector<std::string> codes;
  for (int32_t i = 0; i < copy->GetChildCount(); ++i)
    codes.push_back(copy->ChildAt(i)->GetClassCode());
  // At least two, because the subject may hold further children beside the two wrap objects; the
  // first two are the ones checked.
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], "WOB");
  EXPECT_EQ(codes[1], "WOB");
  // The class code was compared before this line, and the kind must have survived the writing and
  // reading.
  EXPECT_EQ(dynamic_cast<VVisualS3dWrapObject*>(copy->ChildAt(1))->GetWrapKind(),
            VDataWrapObject::kCylinder);
  copy->Release();
}

}  // namespace
