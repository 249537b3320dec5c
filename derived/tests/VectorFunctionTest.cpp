/*
 * Derives numbers and vectors from channels frame by frame (components, lengths, differences, a
 * mass centre, a force's moment about a marker) and compares them with results worked out by hand.
 * An evaluation returns a value object in any case tested here, and failure shows as that object
 * being unset. Functions that refer to further channels, segments or a plate follow those objects:
 * they take over a replacement, let go of one that disappears, and look up the namesake when
 * cloned for another tree node. Stored records are compared byte by byte and read back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeVectorTriple.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVectorTriple.h"
#include "derived/VDataFunctionDifference.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/VDataFunctionGetComponent.h"
#include "derived/VDataFunctionMagnitude.h"
#include "derived/VDataFunctionMarkerMoment.h"
#include "derived/VDataFunctionMassCentre.h"
#include "derived/VDataFunctionSingleValue.h"
#include "derived/tests/FunctionTestSupport.h"
#include "foundation/C3Matrix.h"
#include "subjectmodel/VKinematicSegment.h"

namespace vector_function_test {

using namespace function_test;

namespace {

// A live channel: a single value that answers the live sub-kind.
class LiveValue : public VDataSingleValue {
 public:
  // Makes the component function read the one stored value whatever frame is asked for; the case
  // with frame 250 depends on it.
  int32_t GetSubKind() const override { return 1; }

 protected:
  // Protected, so instances are held through VRef and cannot be deleted directly.
  ~LiveValue() override = default;
};

// A body segment of a kinematic model with a pose per frame (none where not given).
class TestSegment : public VDataMultipleValue, public VKinematicSegment {
 public:
  // The mass centre is given in the segment's own coordinates; the pose of a frame moves it to its
  // place in space.
  TestSegment(const std::string& name, double mass, const C3Vector& centre) {
    SetName(name);
    SetMass(VDouble(mass, U("kg")));
    SetMassCentre(VVector(centre, U("m")));
  }

 protected:
  ~TestSegment() override = default;
};

// Builds a named node with one vector at frame 0 and no deviation.
VRef<VDataSingleValue> Point(const std::string& name, const C3Vector& at, VUnit* unit = nullptr) {
  VRef<VDataSingleValue> node = MakeRef<VDataSingleValue>();
  node->SetName(name);
  node->SetValueAt(0, std::make_unique<VVector>(at, unit), nullptr);
  return node;
}

class VectorFunctionTest : public FunctionTest {};

TEST_F(VectorFunctionTest, Component_OfVectorsTriplesAndLiveChannels) {
  VRef<VDataTimeVectors> marker = Vectors(
      3, 100.0, [](double t) { return C3Vector(1.0 + t, 2.0, -3.0); }, U("m"));
  // Frame 1 is the only one given a deviation, and it differs from the value in every coordinate,
  // so mixing up the two would show.
  marker->SetValueAt(1, std::make_unique<VVector>(5.0, 6.0, 7.0, U("m")),
                     std::make_unique<VVector>(0.5, 0.6, 0.7, U("m")));
  VRef<VDataTimeVectorTriple> triple = MakeRef<VDataTimeVectorTriple>();
  // Components 1 to 3 read the force and 4 to 6 the moment. The third vector is not reachable:
  // component 7 gives no value.
  triple->SetValueAt(0,
                     std::make_unique<VVectorTriple>(VVector(1.0, 2.0, 3.0, U("N")),
                                                     VVector(4.0, 5.0, 6.0, U("Nm")),
                                                     VVector(7.0, 8.0, 9.0, U("m"))),
                     nullptr);
  VRef<LiveValue> live = MakeRef<LiveValue>();
  live->SetValueAt(0, std::make_unique<VVector>(0.1, 0.2, 0.3), nullptr);

  struct Case {
    const char* name;
    VData* input;
    uint32_t component;
    int32_t frame;
    bool deviation;
    // NaN marks a case where the result must be unset; it is not compared as a number.
    double expected;
    // Null means that the unit is not checked.
    VUnit* unit;
  };
  const Case cases[] = {
      {"x", marker.get(), 1, 0, false, 1.0, U("m")},
      {"z", marker.get(), 3, 2, false, -3.0, U("m")},
      {"deviation y", marker.get(), 2, 1, true, 0.6, U("m")},
      {"force y", triple.get(), 2, 0, false, 2.0, U("N")},
      {"moment y", triple.get(), 5, 0, false, 5.0, U("Nm")},
      {"moment z", triple.get(), 6, 0, false, 6.0, U("Nm")},
      {"live, any frame", live.get(), 2, 250, false, 0.2, nullptr},
      {"component 0", marker.get(), 0, 0, false, kNaN, nullptr},
      {"component 4 of a vector", marker.get(), 4, 0, false, kNaN, nullptr},
      {"component 0 of a triple", triple.get(), 0, 0, false, kNaN, nullptr},
      {"component 7 of a triple", triple.get(), 7, 0, false, kNaN, nullptr},
      {"frame past the data", marker.get(), 1, 9, false, kNaN, nullptr},
      {"deviation the triple lacks", triple.get(), 1, 5, true, kNaN, nullptr},
  };
  for (const Case& c : cases) {
    VDataFunctionGetComponent function(c.component);
    // The pointer is used without a null check, as an evaluation that fails still returns an unset
    // value.
    const VType* value = function.Evaluate(*c.input, c.frame, c.deviation);
    if (std::isnan(c.expected)) {
      EXPECT_FALSE(value->IsSet()) << c.name;
      continue;
    }
    EXPECT_NEAR(ValueOf(value), c.expected, 1e-6) << c.name;
    if (c.unit) {
      EXPECT_EQ(value->GetUnit(), c.unit) << c.name;
    }
  }
}

TEST_F(VectorFunctionTest, Component_LabelsRecordAndFactory) {
  VDataFunctionGetComponent function(2);
  VString label("LKNE(mm)");
  label.SetUnit(U("m"));
  // The short label swaps the bracketed part for the component number; the full label keeps it and
  // appends the axis letter.
  EXPECT_EQ(function.MakeShortLabel(&label), "LKNE(2)");
  EXPECT_EQ(function.MakeLabel(&label), "LKNE(mm)(Y)");
  const std::string record =
      Record([&](VObjectStreamer& s) { WriteDataFunctionRecord(s, function); });
  // The length 4 is needed because the text contains a zero byte, at which the string would
  // otherwise end. The literal is split so that D and C are not taken as further hex digits of the
  // escape. The type code comes first, preceded by its length in two bytes.
  EXPECT_EQ(record, std::string("\x02\x00"
                                "DC",
                                4) +
                        Byte(1) + Byte(1) + Bytes(uint32_t{2}));
  ReadRecord(record, [](VObjectStreamer& s) {
    auto read = ReadDataFunctionRecord(s);
    auto* typed = dynamic_cast<VDataFunctionGetComponent*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetComponent(), 2u);
  });
  auto made = CreateDataFunctionFromCode("DC");
  // A cast to a reference throws if the class is wrong, so no null check is needed. The default
  // component 0 yields no value until a real one is chosen.
  EXPECT_EQ(dynamic_cast<VDataFunctionGetComponent&>(*made).GetComponent(), 0u);
  // The function refers to no other channel, so it can be cloned without a target node.
  EXPECT_EQ(dynamic_cast<VDataFunctionGetComponent&>(*function.CloneFor(nullptr)).GetComponent(),
            2u);
}

TEST_F(VectorFunctionTest, MagnitudeAndSingleValue) {
  VRef<VDataSingleValue> vector = Point("LKNE", C3Vector(3.0, 4.0, 12.0), U("m"));
  VDataFunctionMagnitude magnitude;
  // The deviation is asked for although none is stored, and the length of the value comes back:
  // the root of 9 + 16 + 144 is 13.
  const VType* length = magnitude.Evaluate(*vector, 0, true);
  EXPECT_DOUBLE_EQ(ValueOf(length), 13.0);
  EXPECT_EQ(length->GetUnit(), U("m"));

  VRef<VDataSingleValue> speed = MakeRef<VDataSingleValue>();
  speed->SetValueAt(0, std::make_unique<VDouble>(1.3), std::make_unique<VDouble>(0.1));
  VDataFunctionSingleValue single;
  for (int32_t frame : {0, 7, 5000}) {
    // The addresses are compared: the function hands out the stored object itself, not a copy, and
    // ignores the frame number.
    EXPECT_EQ(single.Evaluate(*speed, frame, false), &speed->GetValueAt(0)) << frame;
    EXPECT_EQ(single.Evaluate(*speed, frame, true), &speed->GetDeviationAt(0)) << frame;
  }
  VString label("Speed");
  EXPECT_EQ(single.MakeLabel(&label), "Speed");
  EXPECT_EQ(magnitude.MakeShortLabel(&label), "Speed");
  for (const char* code : {"DM", "SV"}) {
    const std::string record = Record(
        [&](VObjectStreamer& s) { WriteDataFunctionRecord(s, *CreateDataFunctionFromCode(code)); });
    // Neither kind has parameters, so a single byte follows the type code.
    EXPECT_EQ(record, std::string("\x02\x00", 2) + code + Byte(1));
  }
}

TEST_F(VectorFunctionTest, Difference_MatchesFramesByTimeAndMeasuresTheDistance) {
  // 100 and 200 frames per second from 0 s.
  VRef<VDataTimeVectors> slow = Vectors(
      100, 100.0, [](double t) { return C3Vector(t, 0.0, 0.0); }, U("m"));
  VRef<VDataTimeVectors> fast = Vectors(
      200, 200.0, [](double t) { return C3Vector(0.0, 3.0 * t, 4.0 * t); }, U("mm"));
  // Frame k of the slow channel and frame 2k of the fast one share the same time. Frame 29 is the
  // delicate one: 0.29 * 200 comes out just below 58 in doubles, and cutting it off would give 57.
  for (int32_t k : {0, 1, 3, 7, 29, 50, 99}) {
    EXPECT_EQ(VDataFunctionDifference::MatchingFrame(*slow, *fast, k), 2 * k) << k;
  }
  // Without indices the function measures the distance between the two points. At frame 50, t is
  // 0.5 and the distance is the root of 26 * 0.25, about 2.55. The result carries the unit of the
  // bound node.
  VDataFunctionDifference distance(fast.get());
  for (int32_t k : {10, 50}) {
    const double t = k / 100.0;
    const double expected = std::sqrt(t * t + 9 * t * t + 16 * t * t);
    const VType* value = distance.Evaluate(*slow, k, false);
    EXPECT_NEAR(ValueOf(value), expected, 1e-6) << k;
    EXPECT_EQ(value->GetUnit(), U("mm"));
  }
  EXPECT_EQ(distance.GetUnit(), fast->GetUnit());
  // The input ends at frame 100, so the next frame has no value.
  EXPECT_FALSE(distance.Evaluate(*slow, 101, false)->IsSet());

  // With both indices: the first node's coordinate less the second node's.
  VDataFunctionDifference coordinates(fast.get(), 1, 3);
  // Frame 50 is 0.5 s: the input's x of 0.5 less the bound node's z of 4 * 0.5 = 2 gives -1.5.
  EXPECT_NEAR(ValueOf(coordinates.Evaluate(*slow, 50, false)), 0.5 - 2.0, 1e-6);
  // Indices run from 1 to 3 for x, y and z; 4 leaves the result unset.
  VDataFunctionDifference bad_index(fast.get(), 4, 1);
  EXPECT_FALSE(bad_index.Evaluate(*slow, 50, false)->IsSet());

  VDataFunctionDifference unbound;
  EXPECT_FALSE(unbound.Evaluate(*slow, 5, false)->IsSet());
  // With nothing bound there is no node to take a unit from, and the default unit is returned.
  EXPECT_EQ(unbound.GetUnit(), VUnitManager::GetDefaultUnit());
}

TEST_F(VectorFunctionTest, Difference_LabelsReferencesRecordAndClones) {
  VDataSource source;
  VRef<VTreeNode> first = MakeRef<VTreeNode>("Walk 1", 0);
  VRef<VTreeNode> second = MakeRef<VTreeNode>("Walk 2", 0);
  first->SetDataSource(&source);
  second->SetDataSource(&source);
  // The two nodes share a name but belong to different trials, which is what cloning has to tell
  // apart.
  VRef<VDataSingleValue> heel1 = Point("LHEE", C3Vector(0.0, 0.0, 0.0));
  VRef<VDataSingleValue> heel2 = Point("LHEE", C3Vector(0.0, 0.0, 0.0));
  first->AddData(heel1.get());
  second->AddData(heel2.get());
  // An index of 0 is left out of the label, so only the input's index appears here; the next
  // function shows both.
  VDataFunctionDifference difference(heel1.get(), 2, 0);
  VString label("LTOE");
  EXPECT_EQ(difference.MakeShortLabel(&label), "LTOE(2)-LHEE");
  VDataFunctionDifference both(heel1.get(), 1, 3);
  EXPECT_EQ(both.MakeLabel(&label), "LTOE(1)-LHEE(3)");
  VDataFunctionDifference none;
  EXPECT_EQ(none.MakeLabel(&label), "LTOE");

  // The clone is bound to the node of the same name below the given tree node, and keeps the
  // indices.
  auto clone = difference.CloneFor(second.get());
  auto* typed = dynamic_cast<VDataFunctionDifference*>(clone.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->GetSecond(), heel2.get());
  EXPECT_EQ(typed->GetFirstIndex(), 2);
  // Without a target node there is nowhere to look up the second channel, so no clone is made.
  EXPECT_EQ(difference.CloneFor(nullptr), nullptr);

  // The hint pairs the old node with its replacement. On the notification the function moves its
  // binding from the first to the second.
  VHintPointer hint(heel1.get(), heel2.get());
  heel1->Notify(44, &hint);
  EXPECT_EQ(difference.GetSecond(), heel2.get());
  // By now the function and its clone both point to this node. After the tree and the test let go
  // of it, both bindings must become null and not dangle.
  second->RemoveElement(heel2.get());
  heel2.reset();
  EXPECT_EQ(difference.GetSecond(), nullptr);
  EXPECT_EQ(typed->GetSecond(), nullptr);

  // Version, reference and two indices, without the base byte: the next record starts after.
  const std::string record = Record([&](VObjectStreamer& s) { difference.Save(s); });
  // The letter F stands where a reference would be, because the bound node is gone by now.
  EXPECT_EQ(record, Byte(1) + "F" + Bytes(int32_t{2}) + Bytes(int32_t{0}));
  VDataFunctionDifference read;
  ReadRecord(record, [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_EQ(read.GetFirstIndex(), 2);
  EXPECT_EQ(read.GetSecondIndex(), 0);
}

TEST_F(VectorFunctionTest, MassCentre_WeighsTheSegmentsMassCentres) {
  // 60 kg whose mass centre lies at (0, 0, 1) and 20 kg at (0, 0, 0.2): z = 0.8 m.
  VRef<TestSegment> trunk = MakeRef<TestSegment>("Trunk", 60.0, C3Vector(0.0, 0.0, 0.5));
  VRef<TestSegment> thigh = MakeRef<TestSegment>("Thigh", 20.0, C3Vector(0.0, 0.0, 0.1));
  VRef<TestSegment> shank = MakeRef<TestSegment>("Shank", 10.0, C3Vector(0.0, 0.0, 0.0));
  // A default matrix leaves points where they are, so setting the translation gives a pure shift:
  // 0.5 + 0.5 = 1 for the trunk and 0.1 + 0.1 = 0.2 for the thigh.
  C3Matrix lifted;
  lifted.Translation() = C3Vector(0.0, 0.0, 0.5);
  C3Matrix low;
  low.Translation() = C3Vector(0.0, 0.0, 0.1);
  trunk->SetValueAt(0, std::make_unique<VMatrix>(lifted), nullptr);
  thigh->SetValueAt(0, std::make_unique<VMatrix>(low), nullptr);
  // The shank has no pose: it contributes nothing.
  struct Case {
    uint32_t output;
    double expected;
  };
  for (const Case& c : {Case{0, 0.0}, Case{1, 0.0}, Case{2, 0.8}}) {
    // The input counts as a segment too, so the list names only the others. The sum is (60 * 1 +
    // 20 * 0.2) / 80 = 0.8. If the mass of the shank were counted without its pose, the divisor
    // would be 90 and the result about 0.71.
    VDataFunctionMassCentre centre({thigh.get(), shank.get()}, c.output);
    const VType* value = centre.Evaluate(*trunk, 0, false);
    ASSERT_TRUE(value->IsDouble());
    EXPECT_NEAR(ValueOf(value), c.expected, 1e-12) << c.output;
    EXPECT_EQ(value->GetUnit(), U("m"));
  }
  // This output returns the whole vector in one value, where 0 to 2 return a single coordinate as
  // a number.
  VDataFunctionMassCentre whole({thigh.get()}, VDataFunctionMassCentre::kVector);
  const VType* vector = whole.Evaluate(*trunk, 0, false);
  ASSERT_TRUE(vector->IsVector());
  EXPECT_NEAR(vector->AsVVector().z, 0.8, 1e-12);

  // An input that is no segment with a pose leaves the centre without value.
  VRef<VDataSingleValue> marker = Point("LASI", C3Vector(0.0, 0.0, 0.0));
  VDataFunctionMassCentre from_marker({thigh.get()}, VDataFunctionMassCentre::kZ);
  const VType* none = from_marker.Evaluate(*marker, 0, false);
  // The empty answer is of vector type although a coordinate was requested, so callers should look
  // at IsSet before relying on the type.
  EXPECT_FALSE(none->IsSet());
  EXPECT_TRUE(none->IsVector());
  // The trunk has a pose in frame 0 only; without a pose of the input there is no centre.
  EXPECT_FALSE(whole.Evaluate(*trunk, 1, false)->IsSet());
}

TEST_F(VectorFunctionTest, MassCentre_LabelsSegmentsGoingRecordAndClones) {
  VDataSource source;
  VRef<VTreeNode> first = MakeRef<VTreeNode>("Walk 1", 0);
  VRef<VTreeNode> second = MakeRef<VTreeNode>("Walk 2", 0);
  first->SetDataSource(&source);
  second->SetDataSource(&source);
  VRef<TestSegment> thigh = MakeRef<TestSegment>("Thigh", 20.0, C3Vector());
  VRef<TestSegment> shank = MakeRef<TestSegment>("Shank", 10.0, C3Vector());
  VRef<TestSegment> thigh2 = MakeRef<TestSegment>("Thigh", 20.0, C3Vector());
  first->AddData(thigh.get());
  first->AddData(shank.get());
  second->AddData(thigh2.get());
  VRef<VDataSingleValue> marker = Point("Marker", C3Vector());
  // The marker is no kinematic segment and is left out of the list on construction, so later
  // indices count segments alone.
  VDataFunctionMassCentre centre({thigh.get(), marker.get(), shank.get()}, 1);
  EXPECT_EQ(centre.GetSegmentCount(), 2u) << "only kinematic segments are listed";
  VString label("Trunk(kg)");
  // The short label merely strips the bracketed part of the input's label, while the full label
  // does not use the input's name at all.
  EXPECT_EQ(centre.MakeShortLabel(&label), "Trunk");
  EXPECT_EQ(centre.MakeLabel(&label), "Center of Mass Trajectory (Y)");
  EXPECT_EQ(VDataFunctionMassCentre({}, 3).MakeLabel(&label), "Center of Mass Trajectory (Z)");
  // The unit is known without a previous evaluation.
  EXPECT_EQ(centre.GetUnit(), U("m"));

  // Segments are looked up by name in the other trial. One that is not found is dropped from the
  // list, and the clone is still made.
  auto clone = centre.CloneFor(second.get());
  auto* typed = dynamic_cast<VDataFunctionMassCentre*>(clone.get());
  ASSERT_NE(typed, nullptr);
  ASSERT_EQ(typed->GetSegmentCount(), 1u) << "the shank is not in the other trial";
  EXPECT_EQ(typed->GetSegment(0), thigh2.get());
  EXPECT_EQ(typed->GetOutput(), 1u);
  EXPECT_EQ(centre.CloneFor(nullptr), nullptr);

  // The list does not keep its segments alive: an entry vanishes once the segment is gone, and the
  // rest move up.
  first->RemoveElement(shank.get());
  shank.reset();
  ASSERT_EQ(centre.GetSegmentCount(), 1u);
  EXPECT_EQ(centre.GetSegment(0), thigh.get());

  VDataFunctionMassCentre empty({}, 2);
  const std::string record = Record([&](VObjectStreamer& s) { empty.Save(s); });
  // Version, number of segments, output. Unlike the marker moment's record, this one has no
  // closing version byte.
  EXPECT_EQ(record, Byte(1) + Bytes(uint32_t{0}) + Bytes(uint32_t{2}));
  VDataFunctionMassCentre read;
  // The record announces two segments, but both references are empty. They must be read, so that
  // the output is found after them, yet not listed.
  ReadRecord(Byte(1) + Bytes(uint32_t{2}) + "FF" + Bytes(uint32_t{0}),
             [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_EQ(read.GetSegmentCount(), 0u);
  EXPECT_EQ(read.GetOutput(), 0u);
  auto made = CreateDataFunctionFromCode("CM");
  EXPECT_EQ(dynamic_cast<VDataFunctionMassCentre&>(*made).GetOutput(), 3u);
}

// The trial read again into its folder: each listed segment is replaced by the one of the same
// name read now, and the centre weighs the new segments, where it used to drop every listed
// segment as the old one went and then weigh the input's alone, and a save lost them.
TEST_F(VectorFunctionTest, MassCentre_SegmentsOfATrialReadAgainStayListed) {
  VDataSource source;
  VRef<VTreeNode> root = MakeRef<VTreeNode>("Report", 0);
  root->SetDataSource(&source);
  VRef<VTreeNode> folder = MakeRef<VTreeNode>("Walk 1", 0);
  root->AddChild(folder.get(), true);
  // The trunk's mass centre at 1 m and the thigh's at `thigh_z`: 60 and 20 kg.
  auto fill = [](VTreeNode& into, double thigh_z) {
    // The local references end with the call; from then on the tree node holds the segments.
    VRef<TestSegment> trunk = MakeRef<TestSegment>("Trunk", 60.0, C3Vector(0.0, 0.0, 1.0));
    VRef<TestSegment> thigh = MakeRef<TestSegment>("Thigh", 20.0, C3Vector(0.0, 0.0, thigh_z));
    trunk->SetValueAt(0, std::make_unique<VMatrix>(C3Matrix()), nullptr);
    thigh->SetValueAt(0, std::make_unique<VMatrix>(C3Matrix()), nullptr);
    into.AddData(trunk.get());
    into.AddData(thigh.get());
  };
  fill(*folder, 0.2);
  // The thigh alone is listed, since the trunk is the input and is weighed anyway. The first
  // centre is (60 * 1 + 20 * 0.2) / 80 = 0.8.
  VDataFunctionMassCentre centre({folder->FindData("Thigh", false, false)},
                                 VDataFunctionMassCentre::kZ);
  EXPECT_NEAR(ValueOf(centre.Evaluate(*folder->FindData("Trunk", false, false), 0, false)), 0.8,
              1e-12);

  // The name must equal that of the existing folder, because the merge under the root is meant to
  // refill that folder.
  VRef<VTreeNode> again = MakeRef<VTreeNode>("Walk 1", 0);
  fill(*again, 0.6);
  root->MergeNode(again.get(), false);
  // Looked up again after the merge, as the folder may now hold a different object under this
  // name.
  VData* thigh = folder->FindData("Thigh", false, false);
  ASSERT_EQ(centre.GetSegmentCount(), 1u);
  EXPECT_EQ(centre.GetSegment(0), thigh);
  // With the new thigh at 0.6 the centre is (60 + 12) / 80 = 0.9. A result of 0.8 would mean the
  // old segment is still weighed, and 1.0 that the thigh was lost.
  EXPECT_NEAR(ValueOf(centre.Evaluate(*folder->FindData("Trunk", false, false), 0, false)), 0.9,
              1e-12);
  const std::string record = Record([&](VObjectStreamer& s) { centre.Save(s); });
  // The path is searched for as text in the record, which shows that saving still refers to the
  // segment by its place in the tree.
  EXPECT_NE(record.find(thigh->GetPath(true, 0)), std::string::npos) << "kept in the record";
}

class MarkerMomentTest : public FunctionTest {
 protected:
  // A 0.6 m by 0.4 m plate at z = 0 centred on (0.3, 0.2, 0), 100 frames per second; each frame
  // holds the force with no moment about the centre.
  static VRef<VDataTimeForcePlate> Plate(const C3Vector& force, int32_t frames = 10) {
    VUnit* m = U("m");
    // The four corners go round the plate from (0.6, 0.4) by way of (0, 0.4) and the origin to
    // (0.6, 0).
    VRef<VDataTimeForcePlate> plate =
        MakeRef<VDataTimeForcePlate>(frames, VVector(0.6, 0.4, 0.0, m), VVector(0.0, 0.4, 0.0, m),
                                     VVector(0.0, 0.0, 0.0, m), VVector(0.6, 0.0, 0.0, m));
    plate->SetName("FP1");
    // The period spans the steps between frames, one fewer than the frames themselves: 10 frames
    // at 100 per second last 0.09 s, and the last frame is 9.
    const VDouble period((frames - 1) / 100.0, U("s"));
    const VDouble frame_count(frames - 1);
    plate->SetProperty("TimePeriod", "", &period);
    plate->SetProperty("FrameRange", "", &frame_count);
    for (int32_t f = 0; f < frames; ++f) {
      // The triple holds force, moment and point of application, in that order. The point is the
      // plate's centre.
      plate->SetValueAt(
          f,
          std::make_unique<VVectorTriple>(VVector(force, U("N")), VVector(0.0, 0.0, 0.0, U("Nm")),
                                          VVector(0.3, 0.2, 0.0, m)),
          nullptr);
    }
    return plate;
  }
};

TEST_F(MarkerMomentTest, MomentOfTheForceAboutTheMarker) {
  VRef<VDataTimeForcePlate> plate = Plate(C3Vector(10.0, 0.0, 100.0));
  // One metre in front of the point of force application: r = (0, -1, 0), r x F.
  VRef<VDataTimeVectors> marker = Vectors(
      9, 100.0, [](double) { return C3Vector(0.3, 1.2, 0.0); }, U("m"));
  // With r = (0, -1, 0) and F = (10, 0, 100), the cross product is x = -1 * 100 = -100, y = 0 and
  // z = 0 - (-1 * 10) = 10.
  const double expected[] = {-100.0, 0.0, 10.0};
  // Components count from 0 here, unlike in the component function, where x is 1.
  for (int32_t component = 0; component < 3; ++component) {
    VDataFunctionMarkerMoment moment(plate.get(), component);
    const VType* value = moment.Evaluate(*marker, 4, false);
    EXPECT_NEAR(ValueOf(value), expected[component], 1e-4) << component;
    EXPECT_EQ(value->GetUnit(), U("Nm"));
  }

  // At the point of force application, or without force, the moment is 0.
  VRef<VDataTimeVectors> at_point = Vectors(
      9, 100.0, [](double) { return C3Vector(0.3, 0.2, 0.0); }, U("m"));
  VDataFunctionMarkerMoment moment(plate.get(), 2);
  const VType* zero = moment.Evaluate(*at_point, 3, false);
  // A moment of zero is a valid result and must be set, so that it can be told from a missing
  // value.
  EXPECT_TRUE(zero->IsSet());
  EXPECT_NEAR(ValueOf(zero), 0.0, 1e-6);
  VRef<VDataTimeForcePlate> unloaded = Plate(C3Vector(0.0, 0.0, 0.0));
  VDataFunctionMarkerMoment no_force(unloaded.get(), 0);
  EXPECT_EQ(ValueOf(no_force.Evaluate(*marker, 3, false)), 0.0);

  // A marker gap or a frame past the plate gives no value.
  marker->SetValueAt(5, std::make_unique<VVector>(), nullptr);
  EXPECT_FALSE(moment.Evaluate(*marker, 5, false)->IsSet());
  // The marker runs to frame 20 but the plate ends at 9, so frame 15 has a marker position and no
  // force.
  VRef<VDataTimeVectors> longer = Vectors(
      20, 100.0, [](double) { return C3Vector(0.3, 1.2, 0.0); }, U("m"));
  EXPECT_FALSE(moment.Evaluate(*longer, 15, false)->IsSet());
  VDataFunctionMarkerMoment unbound;
  EXPECT_FALSE(unbound.Evaluate(*marker, 1, false)->IsSet());
}

TEST_F(MarkerMomentTest, LabelsBindingRecordAndClones) {
  VDataSource source;
  VRef<VTreeNode> first = MakeRef<VTreeNode>("Walk 1", 0);
  VRef<VTreeNode> second = MakeRef<VTreeNode>("Walk 2", 0);
  first->SetDataSource(&source);
  second->SetDataSource(&source);
  VRef<VDataTimeForcePlate> plate1 = Plate(C3Vector(0.0, 0.0, 1.0));
  VRef<VDataTimeForcePlate> plate2 = Plate(C3Vector(0.0, 0.0, 1.0));
  first->AddData(plate1.get());
  second->AddData(plate2.get());
  // It has the plate's name but is of another class, so a check by name alone would let it
  // through.
  VRef<VDataSingleValue> not_a_plate = Point("FP1", C3Vector());

  VDataFunctionMarkerMoment moment(plate1.get(), 1);
  VString label("LANK");
  EXPECT_EQ(moment.MakeLabel(&label), "LANK Moment(y)");
  // There is no axis letter for component 7, and the brackets stay empty.
  EXPECT_EQ(VDataFunctionMarkerMoment(nullptr, 7).MakeLabel(&label), "LANK Moment()");
  EXPECT_EQ(moment.MakeShortLabel(&label), "LANK");
  // The constructor does not bind a node that is no force plate.
  EXPECT_EQ(VDataFunctionMarkerMoment(not_a_plate.get(), 0).GetForcePlate(), nullptr);

  // Both plates are called FP1, and the clone finds the one in the second trial by that name.
  auto clone = moment.CloneFor(second.get());
  auto* typed = dynamic_cast<VDataFunctionMarkerMoment*>(clone.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->GetForcePlate(), plate2.get());
  EXPECT_EQ(typed->GetComponent(), 1);
  EXPECT_EQ(moment.CloneFor(nullptr), nullptr);

  // Replaced by something that is no force plate: the binding is released.
  VHintPointer hint(plate1.get(), not_a_plate.get());
  plate1->Notify(44, &hint);
  EXPECT_EQ(moment.GetForcePlate(), nullptr);
  // Releasing the binding must also end the observation of the old plate, which would otherwise go
  // on notifying this function.
  EXPECT_EQ(plate1->GetObserverCount(), 0u);
  second->RemoveElement(plate2.get());
  plate2.reset();
  EXPECT_EQ(typed->GetForcePlate(), nullptr);

  const std::string record = Record([&](VObjectStreamer& s) { moment.Save(s); });
  // Version, component, reference and closing version byte; the reference is empty as the binding
  // was released above.
  EXPECT_EQ(record, Byte(1) + Bytes(int32_t{1}) + "F" + Byte(1));
  VDataFunctionMarkerMoment read;
  ReadRecord(record, [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_EQ(read.GetComponent(), 1);
  // The closing byte is checked as well as the opening one, and the message names the number that
  // was found.
  EXPECT_EQ(ReadError(Byte(1) + Bytes(int32_t{1}) + "F" + Byte(2),
                      [&](VObjectStreamer& s) { read.Load(s); }),
            "Unknown version number 2 found!");
}

}  // namespace

}  // namespace vector_function_test
