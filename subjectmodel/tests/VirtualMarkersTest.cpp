/*
 * Checks the markers that are computed from other trajectories: the mass-weighted centre of mass
 * and the percent markers with one or two source pairs. Each test fills a folder in a small tree
 * with short trajectories, sets masses or sources on them and reads the computed values frame by
 * frame. Setting a mass on a trajectory is what makes the centre of mass appear in that folder, so
 * the tests look it up there instead of creating it. Missing samples, removed sources, records
 * read back and sources whose times do not overlap are covered as well.
 */
#include <gtest/gtest.h>

#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "subjectmodel/VDataDualPercentMarker.h"
#include "subjectmodel/VDataMarkerCoM.h"
#include "subjectmodel/VDataPercentMarker.h"
#include "subjectmodel/tests/SubjectModelTestSupport.h"

namespace {

// Builds a data source with one trajectories folder for each test; the helpers below add to that
// folder and search it.
class VirtualMarkersTest : public SubjectModelTest {
 protected:
  void SetUp() override {
    SubjectModelTest::SetUp();
    source_ = std::make_unique<VDataSource>();
    source_->GetRoot()->SetKey("$");
    folder_ = MakeRef<VTreeNode>("Trajectories", element_type::kTrajectories);
    source_->GetRoot()->AddChild(folder_.get(), true);
  }
  void TearDown() override {
    // The folder reference and the tree go first, while the data class registry that the base
    // TearDown releases still exists.
    folder_ = nullptr;
    source_.reset();
    SubjectModelTest::TearDown();
  }

  // A trajectory in the folder with one sample per entry (a null entry is a missing frame).
  VDataTimeVectors* Trajectory(const std::string& name,
                               std::initializer_list<std::optional<C3Vector>> samples) {
    VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
    series->SetName(name);
    int32_t frame = 0;
    for (const auto& sample : samples) {
      // A default VDouble carries no value, so it takes up the frame number but reads as not set.
      // The samples after it keep their frames.
      std::unique_ptr<VType> value;
      if (sample)
        value = std::make_unique<VVector>(*sample, U("m"));
      else
        value = std::make_unique<VDouble>();
      series->SetValueAt(frame++, std::move(value), nullptr);
    }
    folder_->AddData(series.get());
    // The raw pointer stays valid because the folder now holds a reference. A test that removes
    // the trajectory relies on another holder.
    return series.get();
  }

  // Returns the first centre of mass in the folder, or null if there is none.
  VDataMarkerCoM* CentreOfMass() const {
    for (int32_t d = 0; d < folder_->GetDataCount(); ++d)
      if (auto* com = dynamic_cast<VDataMarkerCoM*>(folder_->GetData(d))) return com;
    return nullptr;
  }

  // Meant for frames that have a value; tests check a missing frame with IsSet instead.
  static C3Vector At(const VData& data, int32_t frame) {
    return data.GetValueAt(frame).AsVVector().GetVector();
  }

  std::unique_ptr<VDataSource> source_;
  VRef<VTreeNode> folder_;
};

TEST_F(VirtualMarkersTest, MarkerMass_FeedsAWeightedCentreOfMassMadeInItsFolder) {
  VDataTimeVectors* a = Trajectory("LASI", {C3Vector(0, 0, 0), C3Vector(0, 0, 0)});
  VDataTimeVectors* b = Trajectory("RASI", {C3Vector(4, 0, 0), std::nullopt});
  EXPECT_FALSE(CentreOfMass());

  // The first mass set in the folder creates the centre of mass, and the second one below joins it
  // as another subject.
  a->SetMarkerMass(VDouble(1.0, U("kg")));
  VDataMarkerCoM* com = CentreOfMass();
  ASSERT_TRUE(com);
  EXPECT_EQ(com->GetElementType(), element_type::kMarkerCoM);
  EXPECT_EQ(com->GetDisplayName(), "CoM marker-based");
  b->SetMarkerMass(VDouble(3.0, U("kg")));
  // Two trajectories plus the single centre of mass.
  EXPECT_EQ(folder_->GetDataCount(), 3);  // one centre of mass for the folder
  EXPECT_EQ(com->GetSubjectCount(), 2u);

  EXPECT_TRUE(com->GetValueAt(0).IsSet());
  // (1 * 0 + 3 * 4) / 4 = 3.
  EXPECT_DOUBLE_EQ(At(*com, 0).x, 3.0);
  // A source without a sample leaves the frame without a value.
  EXPECT_FALSE(com->GetValueAt(1).IsSet());
  // One frame with a value is enough, even though frame 1 has none.
  EXPECT_TRUE(com->HasValues());
}

TEST_F(VirtualMarkersTest, MarkerMass_OfZeroLeavesTheCentreAndTheCentreUnsetsMassesWhenItGoes) {
  VDataTimeVectors* a = Trajectory("LASI", {C3Vector(0, 0, 0)});
  VDataTimeVectors* b = Trajectory("RASI", {C3Vector(4, 0, 0)});
  a->SetMarkerMass(VDouble(1.0, U("kg")));
  b->SetMarkerMass(VDouble(3.0, U("kg")));
  VDataMarkerCoM* com = CentreOfMass();
  ASSERT_TRUE(com);

  // A mass of zero means no mass: it is unset on the trajectory, which then no longer counts as a
  // subject.
  b->SetMarkerMass(VDouble(0.0, U("kg")));
  EXPECT_FALSE(b->GetMass().IsSet());
  EXPECT_EQ(com->GetSubjectCount(), 1u);
  // LASI alone remains, so the centre moves from x = 3 to LASI's x = 0.
  EXPECT_DOUBLE_EQ(At(*com, 0).x, 0.0);

  // Taking the centre out of the folder also clears the masses that fed it, here the one still set
  // on LASI.
  folder_->RemoveElement(com);
  EXPECT_FALSE(CentreOfMass());
  EXPECT_FALSE(a->GetMass().IsSet());
}

TEST_F(VirtualMarkersTest, CentreOfMass_ReadBackFindsItsSourcesByPath) {
  VDataTimeVectors* a = Trajectory("LASI", {C3Vector(0, 0, 0)});
  VDataTimeVectors* b = Trajectory("RASI", {C3Vector(4, 0, 0)});
  a->SetMarkerMass(VDouble(1.0, U("kg")));
  b->SetMarkerMass(VDouble(3.0, U("kg")));

  VRef<VDataMarkerCoM> copy = recordtest::RoundTrip<VDataMarkerCoM>(*CentreOfMass());
  ASSERT_TRUE(copy);
  // Outside the tree the copy cannot look anything up, so it keeps both source paths as pending.
  EXPECT_EQ(copy->GetPendingPaths().size(), 2u);
  EXPECT_EQ(copy->GetPendingPaths().count(a->GetPath(true, 0)), 1u);

  // Placed in the tree, it binds the paths and follows the same trajectories.
  folder_->AddData(copy.get());
  // Binding needs the copy in the folder first; once every path is found, the pending set is
  // empty.
  EXPECT_TRUE(copy->ResolveReferences());
  EXPECT_TRUE(copy->GetPendingPaths().empty());
  EXPECT_EQ(copy->GetSubjectCount(), 2u);
  EXPECT_DOUBLE_EQ(At(*copy, 0).x, 3.0);
}

TEST_F(VirtualMarkersTest, PercentMarkers_InterpolateAndShiftTheirSources) {
  VDataTimeVectors* a = Trajectory("A", {C3Vector(0, 0, 0), std::nullopt});
  VDataTimeVectors* b = Trajectory("B", {C3Vector(10, 20, 0), C3Vector(1, 1, 1)});
  VDataTimeVectors* c = Trajectory("C", {C3Vector(0, 0, 0), C3Vector(0, 0, 0)});
  VDataTimeVectors* d = Trajectory("D", {C3Vector(0, 0, 4), C3Vector(0, 0, 0)});

  VRef<VDataPercentMarker> marker = MakeRef<VDataPercentMarker>();
  marker->SetSources(a, b);
  // Values below 0 and above 1000 extrapolate along the line through A and B: -500 gives -5 and
  // 1500 gives 15 on a distance of 10.
  const struct {
    int16_t tenths;
    double x;
  } cases[] = {{0, 0}, {1000, 10}, {500, 5}, {-500, -5}, {1500, 15}};
  // Inside this loop c is the current case and hides the trajectory C.
  for (const auto& c : cases) {
    marker->SetPercentage(c.tenths);
    EXPECT_DOUBLE_EQ(At(*marker, 0).x, c.x) << c.tenths;
  }
  // A has no sample in frame 1, so there is no result although B has one.
  EXPECT_FALSE(marker->GetValueAt(1).IsSet());

  VRef<VDataDualPercentMarker> dual = MakeRef<VDataDualPercentMarker>();
  dual->SetSources(a, b);
  dual->SetPercentage(500);
  EXPECT_DOUBLE_EQ(At(*dual, 0).y, 10);  // without C and D: the percent marker
  dual->SetSecondSources(c, d);
  dual->SetSecondPercentage(250);
  // The second pair adds a quarter of the step from C to D: 0.25 * 4 = 1 in z, where A and B
  // contribute nothing.
  EXPECT_DOUBLE_EQ(At(*dual, 0).z, 1.0);

  // A source taken out of its folder lives on in the markers that compute from it.
  folder_->RemoveElement(a);
  EXPECT_EQ(marker->GetSourceA(), a);
  // The percentage is still 1500 from the last case, hence 15.
  EXPECT_DOUBLE_EQ(At(*marker, 0).x, 15.0);

  VRef<VDataDualPercentMarker> copy = recordtest::RoundTrip<VDataDualPercentMarker>(*dual);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPercentage(), 500);
  EXPECT_EQ(copy->GetSecondPercentage(), 250);
  // B is still in the folder, so its current path can be compared with the stored one.
  EXPECT_EQ(copy->GetPathB(), std::optional<std::string>(b->GetPath(true, 0)));
}

TEST_F(VirtualMarkersTest, PercentMarker_LivesWhereItsSourcesOverlap) {
  VDataTimeVectors* a = Trajectory("A", {C3Vector(0, 0, 0), C3Vector(2, 0, 0)});
  VDataTimeVectors* b = Trajectory("B", {C3Vector(10, 4, 0), C3Vector(10, 0, 0)});
  const VRange later(0.5, 2.0, U("s"));
  b->SetProperty("TimePeriod", "", &later);

  VRef<VDataPercentMarker> marker = MakeRef<VDataPercentMarker>();
  marker->SetSources(a, b);
  EXPECT_TRUE(marker->HasValue());
  // The overlap runs from B's start at 0.5 s to A's end at 1.0 s.
  EXPECT_DOUBLE_EQ(marker->GetRange().GetMinimum(), 0.5);
  EXPECT_DOUBLE_EQ(marker->GetRange().GetMaximum(), 1.0);
  // Between the sources the bounds are theirs; beyond them the marker's own values.
  EXPECT_DOUBLE_EQ(marker->GetBounds().GetMaximum().y, 4.0);
  marker->SetPercentage(2000);
  // At 200 percent frame 0 gives 0 + 2 * 10 = 20 and frame 1 gives 2 + 2 * 8 = 18, so the x bounds
  // are 18 to 20.
  EXPECT_DOUBLE_EQ(marker->GetBounds().GetMaximum().x, 20.0);
  EXPECT_DOUBLE_EQ(marker->GetBounds().GetMinimum().x, 18.0);

  const VRange apart(3.0, 4.0, U("s"));
  b->SetProperty("TimePeriod", "", &apart);
  // The sources are set again after B's period has changed. A ends at 1.0 s and B now starts at
  // 3.0 s, so no common time is left.
  marker->SetSources(a, b);
  EXPECT_FALSE(marker->HasValue());
}

}  // namespace
