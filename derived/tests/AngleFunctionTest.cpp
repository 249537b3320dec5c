/*
 * Checks two functions that derive angles: VDataFunctionCalcEuler splits the rotation of a
 * reference against an input segment into three angles and reports one, and VDataFunctionCalcAngle
 * measures the angle at a middle point between the lines to two others. Small builders make
 * rotations, nodes with one pose per frame, live segments and marker sets; the tests pass these to
 * a function and read the result through Angle. Expected angles are in radians, although the
 * values carry the unit "deg". The functions follow the nodes they refer to through notices, so
 * several tests replace or remove a node between two evaluations. Others compare saved records
 * byte by byte and load older record versions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionCalcAngle.h"
#include "derived/VDataFunctionCalcEuler.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/tests/FunctionTestSupport.h"
#include "foundation/C3Matrix.h"
#include "platform/menu/Menu.h"

namespace angle_function_test {

using namespace function_test;

namespace {

constexpr double kPi = std::numbers::pi;

// Rotations by an angle about one axis, as rows: a row vector p turns under p x R.
C3Matrix Rx(double a) {
  // Each row is the image of one axis. Under Rx the y axis goes to (0, cos a, sin a), so a
  // positive angle turns y towards z; Ry turns z towards x and Rz turns x towards y in the same
  // right-handed sense.
  return C3Matrix(C3Vector(1.0, 0.0, 0.0), C3Vector(0.0, std::cos(a), std::sin(a)),
                  C3Vector(0.0, -std::sin(a), std::cos(a)), C3Vector());
}
C3Matrix Ry(double a) {
  return C3Matrix(C3Vector(std::cos(a), 0.0, -std::sin(a)), C3Vector(0.0, 1.0, 0.0),
                  C3Vector(std::sin(a), 0.0, std::cos(a)), C3Vector());
}
C3Matrix Rz(double a) {
  return C3Matrix(C3Vector(std::cos(a), std::sin(a), 0.0), C3Vector(-std::sin(a), std::cos(a), 0.0),
                  C3Vector(0.0, 0.0, 1.0), C3Vector());
}

// The rotations one after the other: the 3 by 3 product a b c of their rows.
C3Matrix Compose(const C3Matrix& a, const C3Matrix& b, const C3Matrix& c) {
  // Since points are row vectors, the leftmost factor acts first: Compose(Rx, Ry, Rz) turns about
  // X, then Y, then Z about the fixed axes. Swapping the two Multiply calls would test another
  // order than the one named.
  C3Matrix m = a;
  m.Multiply(b);
  m.Multiply(c);
  return m;
}

// A node that holds one transform per frame.
VRef<VDataMultipleValue> Poses(const std::string& name, const std::vector<C3Matrix>& poses) {
  VRef<VDataMultipleValue> node = MakeRef<VDataMultipleValue>();
  node->SetName(name);
  // The position in the list becomes the frame number, counted from 0. The null second argument
  // leaves a pose without a deviation.
  for (size_t i = 0; i < poses.size(); ++i)
    node->SetValueAt(static_cast<int32_t>(i), std::make_unique<VMatrix>(poses[i]), nullptr);
  return node;
}

// A live segment: its value is its position, its deviation its rotation vector.
class LiveSegment : public VDataSingleValue {
 public:
  explicit LiveSegment(const C3Vector& rotation) {
    SetElementType(element_type::kSegment);
    // Rotation vectors are axis times angle in radians: (0, 0, 0.3) is a turn of 0.3 about Z. Both
    // parts are stored at index 0, and the Euler test below reads them at frame 17, so a live
    // segment answers for whatever frame is asked.
    SetValueAt(0, std::make_unique<VVector>(0.0, 0.0, 0.0), std::make_unique<VVector>(rotation));
  }
  int32_t GetSubKind() const override { return 1; }

 protected:
  ~LiveSegment() override = default;
};

// Builds a marker that stands still, with the same position in both of its frames, and adds it to
// the folder. Callers may drop the returned reference: the folder keeps the marker, and the tests
// find it again by name.
VRef<VDataTimeVectors> Marker(VTreeNode& folder, const std::string& name, const C3Vector& at) {
  VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
  marker->SetName(name);
  SetFrames(*marker, 1, 100.0);
  marker->AppendValue(std::make_unique<VVector>(at), nullptr);
  marker->AppendValue(std::make_unique<VVector>(at), nullptr);
  folder.AddData(marker.get());
  return marker;
}

// The origin, proximal, anterior and lateral markers of a segment turned by `pose`: A - O, L - O
// and P - O are the pose's rows.
void SegmentMarkers(VTreeNode& folder, const std::string& base, const C3Matrix& pose) {
  // The origin is away from zero so that a function which used marker positions instead of
  // differences from O would give wrong axes. With Rz(0.3), for example, A lies at about (1.955,
  // 2.296, 3) and A - O is (0.955, 0.296, 0), row 0 of the pose.
  const C3Vector o(1.0, 2.0, 3.0);
  auto at = [&](int row) {
    return C3Vector(o.x + pose[row].x, o.y + pose[row].y, o.z + pose[row].z);
  };
  Marker(folder, base + "O", o);
  Marker(folder, base + "A", at(0));
  Marker(folder, base + "L", at(1));
  Marker(folder, base + "P", at(2));
}

// Evaluates at one frame and returns the plain number. The false asks for the value and not for
// its deviation.
double Angle(VDataFunction& function, VData& input, int32_t frame = 0) {
  return ValueOf(function.Evaluate(input, frame, false));
}

class AngleFunctionTest : public FunctionTest {};

TEST_F(AngleFunctionTest, Decompose_RecoversTheAnglesOfEachOrder) {
  const double x = 0.3, y = -0.2, z = 0.5;
  const std::map<char, C3Matrix> rotations = {{'X', Rx(x)}, {'Y', Ry(y)}, {'Z', Rz(z)}};
  // The position in this list is the order number given to Decompose, so the list must keep the
  // sequence of the function's order constants: 0 is XYZ and 5 is ZYX.
  const char* orders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
  for (int32_t order = 0; order < 6; ++order) {
    const char* letters = orders[order];
    // The order's rotations composed in turn.
    const C3Matrix m =
        Compose(rotations.at(letters[0]), rotations.at(letters[1]), rotations.at(letters[2]));
    double angles[3];
    ASSERT_TRUE(VDataFunctionCalcEuler::Decompose(m, order, angles));
    // The results are sorted by axis and not by the order of turning: angles[0] is the X angle
    // even for ZYX, where X turns last. The same three expected numbers therefore hold for all six
    // orders.
    EXPECT_NEAR(angles[0], x, 1e-12) << letters;
    EXPECT_NEAR(angles[1], y, 1e-12) << letters;
    EXPECT_NEAR(angles[2], z, 1e-12) << letters;
  }
  double angles[3];
  // Order numbers run from 0 to 5; the first number past either end is refused through the return
  // value.
  EXPECT_FALSE(VDataFunctionCalcEuler::Decompose(Rx(0.1), 6, angles));
  EXPECT_FALSE(VDataFunctionCalcEuler::Decompose(Rx(0.1), -1, angles));
}

TEST_F(AngleFunctionTest, Decompose_GimbalLockPutsTheThirdAngleToZero) {
  // XYZ with Y at a quarter turn: X and Z turn about one axis, and Z is taken as 0.
  const double b = 0.4;
  // This is Rx(0.4) times Ry(pi/2) written out, with exact zeros and -1 where std::cos(kPi / 2)
  // would leave a tiny remainder. At this Y angle a further turn z about Z changes the entries to
  // sin(x - z) and cos(x - z), so just the difference can be read: X 0.5 with Z 0.1 gives this
  // same matrix.
  const C3Matrix m(C3Vector(0.0, 0.0, -1.0), C3Vector(std::sin(b), std::cos(b), 0.0),
                   C3Vector(std::cos(b), -std::sin(b), 0.0), C3Vector());
  double angles[3];
  ASSERT_TRUE(VDataFunctionCalcEuler::Decompose(m, VDataFunctionCalcEuler::kXYZ, angles));
  EXPECT_NEAR(angles[0], b, 1e-12);
  EXPECT_NEAR(angles[1], kPi / 2, 1e-12);
  // Compared exactly, because the third angle is set to 0 in this case and not computed.
  EXPECT_EQ(angles[2], 0.0);
}

TEST_F(AngleFunctionTest, Euler_ComponentsOfTransformsLiveSegmentsAndMarkers) {
  // The reference turned by X 0.3, Y -0.2, Z 0.5 (order XYZ) against a segment at rest.
  VRef<VDataMultipleValue> segment = Poses("Thigh", {C3Matrix(), C3Matrix()});
  // Frame 0 has both nodes at rest and frame 1 has the reference turned, so one function object
  // shows both the zero case and the three known angles.
  VRef<VDataMultipleValue> reference =
      Poses("Pelvis", {C3Matrix(), Compose(Rx(0.3), Ry(-0.2), Rz(0.5))});
  const double expected[] = {0.3, -0.2, 0.5};
  // Components count from 1 (X, Y, Z), hence the component - 1 into the expected array. A function
  // reports a single component, so each one needs its own object.
  for (int32_t component = 1; component <= 3; ++component) {
    VDataFunctionCalcEuler euler(reference.get(), VDataFunctionCalcEuler::kXYZ, component);
    EXPECT_NEAR(Angle(euler, *segment, 0), 0.0, 1e-12) << "identical orientations";
    EXPECT_NEAR(Angle(euler, *segment, 1), expected[component - 1], 1e-12) << component;
    EXPECT_EQ(euler.Evaluate(*segment, 1, false)->GetUnit(), U("deg"));
  }

  // Live segments turn by their rotation vectors.
  VRef<LiveSegment> live = MakeRef<LiveSegment>(C3Vector(0.0, 0.0, 0.0));
  VRef<LiveSegment> live_reference = MakeRef<LiveSegment>(C3Vector(0.0, 0.0, 0.3));
  VDataFunctionCalcEuler live_euler(live_reference.get(), VDataFunctionCalcEuler::kZYX, 3);
  // The reference is turned and the segment is at rest, so the angle is positive.
  EXPECT_NEAR(Angle(live_euler, *live, 17), 0.3, 1e-12);

  // Trajectories: the thigh's axes turned by 0.3 about Z against the pelvis's.
  VDataSource source;
  // The data source is declared before the folder and so is destroyed after it; the folder it was
  // set on never outlives it.
  VRef<VTreeNode> folder = MakeRef<VTreeNode>("Walk 1", 0);
  folder->SetDataSource(&source);
  SegmentMarkers(*folder, "Pel", C3Matrix());
  SegmentMarkers(*folder, "Thi", Rz(0.3));
  // The function is given the O marker of the reference, and later the O marker of the segment as
  // input. It finds the A, L and P markers itself, by the shared base name "Pel" or "Thi".
  VDataFunctionCalcEuler markers(folder->FindData("PelO", false, false),
                                 VDataFunctionCalcEuler::kXYZ, 3);
  VData* thigh = folder->FindData("ThiO", false, false);
  // Here the segment is turned and the reference is at rest, the opposite of the cases above, so
  // the sign changes: Rz(0.3) on the thigh reads as -0.3. HasMarkers is asked after this
  // evaluation because the input, and with it the second marker set, is first known here.
  EXPECT_NEAR(Angle(markers, *thigh), -0.3, 1e-6);
  EXPECT_TRUE(markers.HasMarkers());
}

// Follows one function through a marker set that is incomplete, then complete, then broken again.
// A failed search must not be remembered as final, and a completed set must not outlive one of its
// markers.
TEST_F(AngleFunctionTest, Euler_MissingMarkersGiveNoValueAndAreSoughtAgain) {
  VDataSource source;
  VRef<VTreeNode> folder = MakeRef<VTreeNode>("Walk 1", 0);
  folder->SetDataSource(&source);
  SegmentMarkers(*folder, "Pel", C3Matrix());
  Marker(*folder, "ThiO", C3Vector(0.0, 0.0, 0.0));
  Marker(*folder, "ThiA", C3Vector(1.0, 0.0, 0.0));
  Marker(*folder, "ThiP", C3Vector(0.0, 0.0, 1.0));
  VDataFunctionCalcEuler euler(folder->FindData("PelO", false, false), 0, 1);
  VData* thigh = folder->FindData("ThiO", false, false);
  EXPECT_FALSE(euler.Evaluate(*thigh, 0, false)->IsSet()) << "no lateral marker";
  EXPECT_FALSE(euler.HasMarkers());
  // The new marker completes the axes x, y and z of a segment at rest. The same function object,
  // which has just failed, must now find it. The thigh's origin differs from the pelvis's (1, 2,
  // 3), which has no effect on the angle.
  Marker(*folder, "ThiL", C3Vector(0.0, 1.0, 0.0));
  EXPECT_NEAR(Angle(euler, *thigh), 0.0, 1e-12);

  // A marker that goes is let go of, and the search starts again.
  VData* lateral = folder->FindData("ThiL", false, false);
  // HasMarkers is checked before the next evaluation, so the function has to drop its set on the
  // removal itself. The pointer to the removed marker is not used after this line.
  folder->RemoveElement(lateral);
  EXPECT_FALSE(euler.HasMarkers());
  EXPECT_FALSE(euler.Evaluate(*thigh, 0, false)->IsSet());

  // Names that do not end in "O" have no markers.
  VData* anterior = folder->FindData("ThiA", false, false);
  EXPECT_FALSE(euler.Evaluate(*anterior, 0, false)->IsSet());
}

TEST_F(AngleFunctionTest, Euler_LostReferenceGivesNoValueAndReplacementIsFollowed) {
  VRef<VDataMultipleValue> segment = Poses("Thigh", {C3Matrix()});
  VRef<VDataMultipleValue> reference = Poses("Pelvis", {Rz(0.2)});
  VRef<VDataMultipleValue> replacement = Poses("Pelvis", {Rz(0.4)});
  VDataFunctionCalcEuler euler(reference.get(), VDataFunctionCalcEuler::kXYZ, 3);
  EXPECT_NEAR(Angle(euler, *segment), 0.2, 1e-12);
  // A replacement is announced by the old node with code 44 and a hint that names the old node as
  // sender and the new one as pointer. The angle then moves from 0.2 to 0.4 without a new
  // function.
  VHintPointer hint(reference.get(), replacement.get());
  reference->Notify(44, &hint);
  EXPECT_EQ(euler.GetReference(), replacement.get());
  EXPECT_NEAR(Angle(euler, *segment), 0.4, 1e-12);
  // This drops the reference the test holds on the replacement. That GetReference then returns
  // null shows that the function observes its reference node without keeping it alive.
  replacement.reset();
  EXPECT_EQ(euler.GetReference(), nullptr);
  EXPECT_FALSE(euler.Evaluate(*segment, 0, false)->IsSet());
}

// A trace of an angle between marker-built segments: it follows its own marker's replacement and
// evaluates the function at every notice the function passes on, as a graph trace samples its
// curve again.
class AngleWatcher : public VObservationNode {
 public:
  // Observes both the function and the input marker. The function must outlive the watcher, since
  // the destructor still calls StopObserving on it.
  AngleWatcher(VDataFunctionCalcEuler& euler, VData* input) : euler_(euler), input_(input) {
    Observe(&euler_);
    Observe(input_);
  }
  ~AngleWatcher() override {
    StopObserving(&euler_);
    if (input_) StopObserving(input_);
  }
  int Update(int code, VHint* hint) override {
    auto* pointer = dynamic_cast<VHintPointer*>(hint);
    // The sender is compared because notices about other markers arrive here through the function
    // too; a replacement of PelA, say, must not change the input. The input is switched before the
    // evaluation below, so that the sample is taken with the new marker. The cast relies on the
    // replacement being a VData, and a null replacement leaves the watcher without input.
    if (code == 44 && pointer && hint->GetSender() == input_) {
      StopObserving(input_);
      input_ = static_cast<VData*>(pointer->GetPointer());
      Observe(input_);
    }
    // Whatever the code, a sample is taken as long as there is an input. During a merge some
    // samples mix old and new markers; last_ keeps the latest one.
    if (input_) last_ = Angle(euler_, *input_);
    return 0;
  }
  // Starts as not-a-number, so a comparison made before the first sample fails instead of passing
  // by chance.
  double last_ = kNaN;

 private:
  VDataFunctionCalcEuler& euler_;
  VData* input_;
};

// The trial read again into its folder replaces every marker, one after the other: the angle
// drawn after the last replacement is the one of the markers read now, in either order of the
// segments in the file.
TEST_F(AngleFunctionTest, Euler_MarkersOfATrialReadAgainAreFollowedThroughTheMerge) {
  // The order of the segments decides which marker is replaced last. With the pelvis first the
  // last notice comes from a marker of the input segment, otherwise from one of the reference, and
  // the final sample must be right in both cases.
  for (const bool pelvis_first : {true, false}) {
    SCOPED_TRACE(pelvis_first ? "pelvis first" : "thigh first");
    VDataSource source;
    VRef<VTreeNode> root = MakeRef<VTreeNode>("Report", 0);
    root->SetDataSource(&source);
    VRef<VTreeNode> folder = MakeRef<VTreeNode>("Walk 1", 0);
    root->AddChild(folder.get(), true);
    auto fill = [&](VTreeNode& into, double turn) {
      if (pelvis_first) SegmentMarkers(into, "Pel", C3Matrix());
      SegmentMarkers(into, "Thi", Rz(turn));
      if (!pelvis_first) SegmentMarkers(into, "Pel", C3Matrix());
    };
    fill(*folder, 0.3);
    VDataFunctionCalcEuler euler(folder->FindData("PelO", false, false),
                                 VDataFunctionCalcEuler::kXYZ, 3);
    // Declared after the function and the folder, so it is destroyed first and can still stop
    // observing both.
    AngleWatcher trace(euler, folder->FindData("ThiO", false, false));
    // Takes the first sample by hand. Without a hint the cast in Update yields null, so the input
    // stays as it is and the angle is merely evaluated.
    trace.Update(45, nullptr);
    EXPECT_NEAR(trace.last_, -0.3, 1e-6);

    VRef<VTreeNode> again = MakeRef<VTreeNode>("Walk 1", 0);
    fill(*again, 0.5);
    // Merging brings the markers of the second reading, with a turn of 0.5, into the existing
    // folder of the same name. The trace is not called by the test afterwards: its last sample
    // must already be -0.5.
    root->MergeNode(again.get(), false);
    EXPECT_NEAR(trace.last_, -0.5, 1e-6) << "the curve drawn last";
    EXPECT_NEAR(Angle(euler, *folder->FindData("ThiO", false, false)), -0.5, 1e-6);
    // Samples of both segments must now belong to the original folder and not to the one that was
    // read again.
    for (const char* name : {"PelO", "PelA", "ThiL"}) {
      VData* now = folder->FindData(name, false, false);
      ASSERT_NE(now, nullptr) << name;
      EXPECT_EQ(now->GetParent(), folder.get()) << name;
    }
  }
}

// An XYZ rotation has two solutions, (x, y, z) and (x - pi, pi - y, z - pi) up to full turns. The
// changes from rest add up to about 6.28 for the raw solution and 3.14 for the second, so the
// second is reported.
TEST_F(AngleFunctionTest, Euler_ContinuityPrefersTheSecondSolutionWhenItIsNearer) {
  // Raw XYZ angles (pi - 0.05, 0.1, pi - 0.05) from rest: the same rotation as
  // (-0.05, pi - 0.1, -0.05), which lies nearer to the previous angles (0, 0, 0).
  const double a = kPi - 0.05;
  VRef<VDataMultipleValue> segment = Poses("Thigh", {C3Matrix()});
  VRef<VDataMultipleValue> reference = Poses("Pelvis", {Compose(Rx(a), Ry(0.1), Rz(a))});
  // Pi is given here to ten decimals, about 9e-11 below kPi, which is well within the tolerance of
  // 1e-8.
  const double expected[] = {-0.05, 3.1415926535 - 0.1, -0.05};
  for (int32_t component = 1; component <= 3; ++component) {
    // A new object per component starts from the angles (0, 0, 0); one that had already evaluated
    // another pose would compare with that pose instead.
    VDataFunctionCalcEuler euler(reference.get(), VDataFunctionCalcEuler::kXYZ, component);
    EXPECT_NEAR(Angle(euler, *segment), expected[component - 1], 1e-8) << component;
  }
  // Orders without continuity report the raw angles.
  VDataFunctionCalcEuler xzy(reference.get(), VDataFunctionCalcEuler::kXZY, 1);
  // The matrix was composed as XYZ, so its XZY angles are other numbers than a and 0.1. They are
  // taken from Decompose itself, since the point is that the function adds nothing to them.
  double raw[3];
  VDataFunctionCalcEuler::Decompose(Compose(Rx(a), Ry(0.1), Rz(a)), VDataFunctionCalcEuler::kXZY,
                                    raw);
  EXPECT_NEAR(Angle(xzy, *segment), raw[0], 1e-12);
}

TEST_F(AngleFunctionTest, Euler_ConfigurationSetsOrderAxesAndSigns) {
  {
    // The inner block closes the file before anything reads it. The lines cover a repeated key,
    // several spaces and a tab as separators, a key that differs in its last letter, and texts of
    // 2 and 4 letters.
    std::ofstream file(home().path() + "/RealTimeModelConfig.txt");
    file << "LKnee/Pelvis ZYX xyz\n"
         << "LKnee/Pelvis  XYZ\tXyZ\n"
         << "LKnee/Pelvic ZYX zzz\n"
         << "RKnee/Pelvis XY XYZX\n";
  }
  // The preferences held so far are dropped before the folder is set, so that the next use starts
  // from this test's file.
  VPreferences::DeleteInstance();
  VPreferences::SetProgramFolder(home().path());
  VRef<VDataMultipleValue> segment = Poses("Knee", {C3Matrix()});
  VRef<VDataMultipleValue> reference = Poses("Pelvis", {Compose(Rx(0.3), Ry(-0.2), Rz(0.5))});
  VString label("LKnee");
  // The Y angle is -0.2, and the lower-case y in "XyZ" reverses its sign, which gives 0.2. X and Z
  // are in upper case and keep theirs.
  const double expected[] = {0.3, 0.2, 0.5};
  for (int32_t component = 1; component <= 3; ++component) {
    // Constructed with ZYX on purpose: the order XYZ can then have come from nowhere but the file.
    // The lookup key is the label text, a slash and the reference's name, so MakeLabel has to run
    // before the order and axes are checked.
    VDataFunctionCalcEuler euler(reference.get(), VDataFunctionCalcEuler::kZYX, component);
    euler.MakeLabel(&label);
    EXPECT_EQ(euler.GetOrder(), VDataFunctionCalcEuler::kXYZ) << "the last matching line wins";
    EXPECT_EQ(euler.GetAxisText(), "XyZ");
    EXPECT_NEAR(Angle(euler, *segment), expected[component - 1], 1e-12) << component;
    EXPECT_EQ(euler.GetSign(), component == 2 ? -1.0 : 1.0);
  }
  // Texts of another length than 3 are dropped.
  VString other("RKnee");
  // The third order constant used here differs from the file's texts, so it shows that the order
  // given at construction stays when a line is dropped.
  VDataFunctionCalcEuler euler(reference.get(), VDataFunctionCalcEuler::kYXZ, 1);
  euler.MakeLabel(&other);
  EXPECT_EQ(euler.GetOrder(), VDataFunctionCalcEuler::kYXZ);
  EXPECT_EQ(euler.GetOrderText(), "");
  EXPECT_EQ(euler.GetAxisText(), "");
  // Undoes the program folder for the tests that follow. The checks above are EXPECT ones, which
  // do not leave the function early, so this is reached when one of them fails too.
  VPreferences::DeleteInstance();
  VPreferences::SetProgramFolder("");
}

TEST_F(AngleFunctionTest, Euler_MenuSetsTheOrderAndFlipsTheSign) {
  VRef<VDataMultipleValue> segment = Poses("Thigh", {C3Matrix()});
  VRef<VDataMultipleValue> reference = Poses("Pelvis", {Rz(0.5)});
  VDataFunctionCalcEuler euler(reference.get(), VDataFunctionCalcEuler::kXYZ, 3);
  plat::menu::Menu menu;
  euler.CheckOptionMenuItems(menu);
  euler.CheckOptionMenuItems(menu);
  ASSERT_EQ(menu.count(), 1) << "one pop-up however often it is asked for";
  EXPECT_EQ(menu.text(0, plat::menu::kByPosition), "Euler Order");
  // This pointer is used again after the third CheckOptionMenuItems, which updates the check marks
  // in the same pop-up instead of building another.
  const plat::menu::Menu* popup = menu.sub_menu(0);
  ASSERT_EQ(popup->count(), 8);
  EXPECT_EQ(popup->text(5, plat::menu::kByPosition), "ZYX");
  EXPECT_TRUE(popup->state(33229, 0) & plat::menu::kChecked);
  EXPECT_FALSE(popup->state(33236, 0) & plat::menu::kChecked);

  // The reference turns about Z alone, so the third angle is 0.5 under XYZ and ZYX alike. The -0.5
  // below therefore comes from the sign command and not from the change of order.
  EXPECT_TRUE(euler.OnOptionCommand(33235));
  EXPECT_EQ(euler.GetOrder(), VDataFunctionCalcEuler::kZYX);
  EXPECT_TRUE(euler.OnOptionCommand(33236));
  EXPECT_EQ(euler.GetSign(), -1.0);
  EXPECT_NEAR(Angle(euler, *segment), -0.5, 1e-12);
  euler.CheckOptionMenuItems(menu);
  EXPECT_TRUE(popup->state(33235, 0) & plat::menu::kChecked);
  EXPECT_FALSE(popup->state(33229, 0) & plat::menu::kChecked);
  EXPECT_TRUE(popup->state(33236, 0) & plat::menu::kChecked);
  // Command numbers of the orders have a gap: 33234 lies just before ZYX's 33235 and is not taken.
  EXPECT_FALSE(euler.OnOptionCommand(33234));
}

TEST_F(AngleFunctionTest, Euler_LabelsRecordsAndClones) {
  VDataSource source;
  VRef<VTreeNode> first = MakeRef<VTreeNode>("Walk 1", 0);
  VRef<VTreeNode> second = MakeRef<VTreeNode>("Walk 2", 0);
  first->SetDataSource(&source);
  second->SetDataSource(&source);
  VRef<VDataMultipleValue> pelvis1 = Poses("Pelvis", {C3Matrix()});
  VRef<VDataMultipleValue> pelvis2 = Poses("Pelvis", {C3Matrix()});
  first->AddData(pelvis1.get());
  second->AddData(pelvis2.get());
  VDataFunctionCalcEuler euler(pelvis1.get(), VDataFunctionCalcEuler::kYZX, 2);
  VString label("LHip(deg)");
  label.SetUnit(U("deg"));
  // The short label replaces the bracketed unit by the component, while the full label keeps the
  // text and adds the reference's name before the component.
  EXPECT_EQ(euler.MakeShortLabel(&label), "LHip(2)");
  EXPECT_EQ(euler.MakeLabel(&label), "LHip(deg)/Pelvis(2)");
  EXPECT_EQ(euler.GetUnit(), U("deg"));
  // The limit is this shortened decimal; kPi / 2 is about 1.6e-5 larger and would fail the
  // comparison.
  EXPECT_DOUBLE_EQ(euler.GetResultRange().GetMaximum(), 1.57078);

  // Cloning for another trial looks up the node with the reference's name there and copies order
  // and component. Without a tree there is nothing to search, and no clone is made.
  auto clone = euler.CloneFor(second.get());
  auto* typed = dynamic_cast<VDataFunctionCalcEuler*>(clone.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->GetReference(), pelvis2.get());
  EXPECT_EQ(typed->GetOrder(), VDataFunctionCalcEuler::kYZX);
  EXPECT_EQ(typed->GetComponent(), 2);
  EXPECT_EQ(euler.CloneFor(nullptr), nullptr);

  // Version 3 without a reference, then versions 1 and 2 as older files hold them.
  VDataFunctionCalcEuler unbound(nullptr, VDataFunctionCalcEuler::kZXY, 3);
  unbound.OnOptionCommand(33236);
  const std::string v3 = Record([&](VObjectStreamer& s) { unbound.Save(s); });
  // The length 2 must be given: built from the bare literal, the string would end at its first
  // zero byte and be empty.
  const std::string axis = std::string("\x00\x00", 2);
  // In sequence: version, component, order (ZXY is 4), "F" for no reference, the axis text, the
  // sign and the base byte. The sign is -1 because of the command sent just before.
  EXPECT_EQ(v3, Byte(3) + Bytes(int32_t{3}) + Byte(4) + "F" + axis + Bytes(-1.0) + Byte(1));
  VDataFunctionCalcEuler read;
  ReadRecord(v3, [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_EQ(read.GetComponent(), 3);
  EXPECT_EQ(read.GetOrder(), VDataFunctionCalcEuler::kZXY);
  EXPECT_EQ(read.GetSign(), -1.0);

  // Version 2 has the axis text, with its two-byte length in front, but no sign. Version 1 below
  // has neither.
  const std::string v2 =
      Byte(2) + Bytes(int32_t{1}) + Byte(5) + "F" + std::string("\x03\x00", 2) + "xYZ" + Byte(1);
  VDataFunctionCalcEuler older;
  ReadRecord(v2, [&](VObjectStreamer& s) { older.Load(s); });
  EXPECT_EQ(older.GetAxisText(), "xYZ");
  EXPECT_EQ(older.GetOrder(), VDataFunctionCalcEuler::kZYX);
  VRef<VDataMultipleValue> segment = Poses("Thigh", {C3Matrix()});
  // The lower-case x would reverse component 1, but that happens on an evaluation with a
  // reference, so the sign is still 1 here.
  older.Evaluate(*segment, 0, false);
  EXPECT_EQ(older.GetSign(), 1.0) << "no reference: nothing evaluated, the sign is not yet fixed";

  const std::string v1 = Byte(1) + Bytes(int32_t{2}) + Byte(1) + "F" + Byte(1);
  VDataFunctionCalcEuler oldest;
  // The sign is reversed before loading, so that the 1.0 below proves the load has reset it and
  // not just left a default in place.
  oldest.OnOptionCommand(33236);
  ReadRecord(v1, [&](VObjectStreamer& s) { oldest.Load(s); });
  EXPECT_EQ(oldest.GetComponent(), 2);
  EXPECT_EQ(oldest.GetAxisText(), "");
  EXPECT_EQ(oldest.GetSign(), 1.0) << "an older record leaves the sign to the axis text";
  EXPECT_EQ(ReadError(Byte(4) + v1.substr(1), [&](VObjectStreamer& s) { oldest.Load(s); }),
            "Unknown version number 4 found!");
}

TEST_F(AngleFunctionTest, Angle_BetweenMarkerLinesInSpaceAndInPlanes) {
  // Makes a named point with one value and no deviation.
  auto point = [](const char* name, double x, double y, double z) {
    VRef<VDataSingleValue> node = MakeRef<VDataSingleValue>();
    node->SetName(name);
    node->SetValueAt(0, std::make_unique<VVector>(x, y, z), nullptr);
    return node;
  };
  VRef<VDataSingleValue> a = point("A", 1, 0, 0);
  VRef<VDataSingleValue> b = point("B", 0, 0, 0);
  VRef<VDataSingleValue> c = point("C", 0, 1, 0);
  // The second point is the vertex: the lines run from B to A, (1, 0, 0), and from B to C, (0, 1,
  // 0), a right angle.
  VDataFunctionCalcAngle right(a.get(), b.get(), c.get());
  EXPECT_NEAR(Angle(right, *b), kPi / 2, 1e-12);
  EXPECT_EQ(right.Evaluate(*b, 0, false)->GetUnit(), U("deg"));

  // Out of the xy plane: A = (1, 0, 5), C = (0, 1, -3).
  VRef<VDataSingleValue> a3 = point("A3", 1, 0, 5);
  VRef<VDataSingleValue> c3 = point("C3", 0, 1, -3);
  struct Case {
    int32_t plane;
    double expected;
  };
  // Planes 0, 1 and 2 drop z, y and x; 3 measures in space. In space the dot product is -15 and
  // the lengths are the roots of 26 and 10, about 2.766. Without y the lines are (1, 5) and (0,
  // -3), about 2.944; without x they are (0, 5) and (1, -3), about 2.820.
  for (const Case& k :
       {Case{0, kPi / 2}, Case{3, std::acos(-15.0 / std::sqrt(260.0))},
        Case{1, kPi - std::atan2(1.0, 5.0)}, Case{2, kPi / 2 + std::atan2(3.0, 1.0)}}) {
    VDataFunctionCalcAngle angle(a3.get(), b.get(), c3.get(), nullptr, nullptr, k.plane);
    // Just the size is compared here; the sign is covered by the cases with a normal.
    EXPECT_NEAR(std::fabs(Angle(angle, *b)), k.expected, 1e-12) << k.plane;
  }

  // A given normal signs the angle.
  VRef<VDataSingleValue> up = point("Up", 0, 0, 1);
  // The order of the two normal points decides the sign. From Up to B the line runs along -z,
  // against the cross product of BA and BC, which is +z, and the angle is negative; with the
  // points swapped it is positive.
  VDataFunctionCalcAngle signed_angle(a.get(), b.get(), c.get(), up.get(), b.get());
  EXPECT_NEAR(Angle(signed_angle, *b), -kPi / 2, 1e-12);
  VDataFunctionCalcAngle reversed(a.get(), b.get(), c.get(), b.get(), up.get());
  EXPECT_NEAR(Angle(reversed, *b), kPi / 2, 1e-12);

  // Straight and folded lines: pi and 0, not an undefined number.
  VRef<VDataSingleValue> behind = point("Behind", -1, 0, 0);
  VRef<VDataSingleValue> beyond = point("Beyond", 2, 0, 0);
  // The cosines here are -1 and, for the folded line, 1: the two ends of the range in which an arc
  // cosine exists.
  VDataFunctionCalcAngle straight(a.get(), b.get(), behind.get());
  EXPECT_NEAR(Angle(straight, *b), kPi, 1e-12);
  VDataFunctionCalcAngle folded(a.get(), b.get(), beyond.get());
  EXPECT_NEAR(Angle(folded, *b), 0.0, 1e-12);
  // Coincident markers give no angle.
  VDataFunctionCalcAngle coincident(b.get(), b.get(), c.get());
  EXPECT_FALSE(coincident.Evaluate(*b, 0, false)->IsSet());

  // A slot without a node and a node without a value must end alike, in a result that is not set.
  VDataFunctionCalcAngle missing(a.get(), nullptr, c.get());
  EXPECT_FALSE(missing.Evaluate(*b, 0, false)->IsSet());
  VRef<VDataSingleValue> empty = MakeRef<VDataSingleValue>();
  VDataFunctionCalcAngle unset(a.get(), empty.get(), c.get());
  EXPECT_FALSE(unset.Evaluate(*b, 0, false)->IsSet());
}

TEST_F(AngleFunctionTest, Angle_LabelsReferencesRecordsAndClones) {
  VDataSource source;
  VRef<VTreeNode> first = MakeRef<VTreeNode>("Walk 1", 0);
  VRef<VTreeNode> second = MakeRef<VTreeNode>("Walk 2", 0);
  first->SetDataSource(&source);
  second->SetDataSource(&source);
  // Keeps both trials in one list: 0 to 2 are LASI, LKNE and LANK of the first, 3 to 5 the same
  // names of the second. The clone's slot n is therefore compared with node 3 + n.
  std::vector<VRef<VDataSingleValue>> nodes;
  for (VTreeNode* folder : {first.get(), second.get()}) {
    for (const char* name : {"LASI", "LKNE", "LANK"}) {
      VRef<VDataSingleValue> node = MakeRef<VDataSingleValue>();
      node->SetName(name);
      node->SetValueAt(0, std::make_unique<VVector>(0.0, 0.0, 0.0), nullptr);
      folder->AddData(node.get());
      nodes.push_back(node);
    }
  }
  VDataFunctionCalcAngle angle(nodes[0].get(), nodes[1].get(), nodes[2].get(), nullptr, nullptr,
                               VDataFunctionCalcAngle::kPlaneXZ);
  VString label("LKNE");
  // Both lines are named from the vertex, the second input. The plane appears in the full label
  // alone.
  EXPECT_EQ(angle.MakeShortLabel(&label), "LKNE-LASI/LKNE-LANK");
  EXPECT_EQ(angle.MakeLabel(&label), "LKNE-LASI/LKNE-LANK (xz)");
  // With a single node there are no two lines to name, so the label falls back on the text passed
  // in, not on the node's own name LASI.
  VDataFunctionCalcAngle partial(nodes[0].get());
  EXPECT_EQ(partial.MakeLabel(&label), "LKNE");

  auto clone = angle.CloneFor(second.get());
  auto* typed = dynamic_cast<VDataFunctionCalcAngle*>(clone.get());
  ASSERT_NE(typed, nullptr);
  for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(typed->GetInput(slot), nodes[3 + slot].get());
  EXPECT_EQ(typed->GetInput(3), nullptr);
  EXPECT_EQ(typed->GetPlane(), VDataFunctionCalcAngle::kPlaneXZ);
  EXPECT_EQ(angle.CloneFor(nullptr), nullptr);

  // A node that goes empties its slots; a replaced one is followed.
  VHintPointer hint(nodes[1].get(), nodes[4].get());
  nodes[1]->Notify(44, &hint);
  EXPECT_EQ(angle.GetInput(1), nodes[4].get());
  // Folder and list each hold a reference to the node, so both must let go before it is destroyed.
  first->RemoveElement(nodes[0].get());
  nodes[0].reset();
  EXPECT_EQ(angle.GetInput(0), nullptr);

  // The record holds five references and the plane, and no base byte; a read function keeps
  // its plane. An older record, without the plane, reads as an angle in 3-D; an unknown plane
  // likewise.
  VDataFunctionCalcAngle unbound(nullptr, nullptr, nullptr, nullptr, nullptr, 1);
  const std::string record = Record([&](VObjectStreamer& s) { unbound.Save(s); });
  EXPECT_EQ(record, Byte(2) + "FFFFF" + Bytes(int32_t{1}));
  VDataFunctionCalcAngle read;
  ReadRecord(record, [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_EQ(read.GetPlane(), VDataFunctionCalcAngle::kPlaneXZ);
  // The function still has the xz plane from the previous load, so a version 1 record has to set
  // the plane back to space itself. Likewise the xy plane is set below before the unknown plane 7
  // is read.
  ReadRecord(Byte(1) + "FFFFF", [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_EQ(read.GetPlane(), VDataFunctionCalcAngle::kSpace);
  read.SetPlane(VDataFunctionCalcAngle::kPlaneXY);
  ReadRecord(Byte(2) + "FFFFF" + Bytes(int32_t{7}), [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_EQ(read.GetPlane(), VDataFunctionCalcAngle::kSpace);
  EXPECT_EQ(ReadError(Byte(3) + "FFFFF", [&](VObjectStreamer& s) { read.Load(s); }),
            "Unknown version number 3 found!");
  auto factory = CreateDataFunctionFromCode("AN");
  auto* made = dynamic_cast<VDataFunctionCalcAngle*>(factory.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPlane(), VDataFunctionCalcAngle::kSpace);
  // Compared with this decimal because it differs from -kPi / 2 by about 4.5e-11, more than the
  // comparison allows.
  EXPECT_DOUBLE_EQ(made->GetResultRange().GetMinimum(), -1.57079632675);
}

}  // namespace

}  // namespace angle_function_test
