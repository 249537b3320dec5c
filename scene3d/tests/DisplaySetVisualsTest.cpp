// Display sets and the segments they hold: the shared settings pushed to sticks, the records of
// the plain set and the marker set in the versions reports carry (older "DST" groups included),
// the marker-set segment's pose, the segment's styles and record, and a character built from a
// kinematic model's folders.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "resources/strings/DisplaySetStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VVisualS3dDisplaySet.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dMKR.h"
#include "scene3d/tests/KindFixture.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"

namespace {

// A marker set of fixed labels: the sticks A-B and C-D, the segment "Trunk" on A, B, C, D.
class FixedDefinition : public VMKRDisplayDefinition {
 public:
  std::string GetDefinitionName() const override { return "Walk"; }
  // The definition has no state, so a newly made one equals a copy.
  std::unique_ptr<VMKRDisplayDefinition> CopyDefinition() const override {
    return std::make_unique<FixedDefinition>();
  }
  void GetAllLinks(std::vector<std::string>& labels, std::vector<std::string>& descriptions,
                   std::vector<uint32_t>& pairs) const override {
    // Both queries give the same answer here, so a test does not depend on which one the display
    // set asks.
    GetLabelLinks(labels, descriptions, pairs);
  }
  void GetLabelLinks(std::vector<std::string>& labels, std::vector<std::string>& descriptions,
                     std::vector<uint32_t>& pairs) const override {
    labels = {"A", "B", "C", "D"};
    descriptions.assign(4, "");
    // Each pair packs two label indexes, the first in the low 16 bits and the second in the high
    // 16. 0 | (1 << 16) joins label 0 to label 1, A to B; 2 | (3 << 16) joins C to D. The indexes
    // refer to the order of labels above.
    pairs = {0u | (1u << 16), 2u | (3u << 16)};
  }
  void GetSegmentLabels(
      std::vector<std::pair<std::string, std::vector<std::string>>>& segments) const override {
    segments = {{"Trunk", {"A", "B", "C", "D"}}};
  }
};

// Builds trial data with known positions and raw record bytes, on top of the trial, subject, root
// and scene of KindFixture. The byte helpers let a test assemble records in older layouts that the
// present Save does not write.
class DisplaySetVisualsTest : public KindFixture {
 protected:
  // A trajectory of ten frames at the point, in metres.
  VDataTimeVectors* AddPoint(VTreeNode& folder, const std::string& name, const C3Vector& at) {
    // The x coordinate grows by 0.01 a frame, so frame 3 of a point at x = 0 is at 0.03; y and z
    // stay fixed. The local reference ends with the function, so the pointer returned is good only
    // while the folder holds the data.
    VRef<VDataTimeVectors> points = MakeRef<VDataTimeVectors>();
    points->SetName(name);
    const VDouble period(0.1, VUnitManager::Instance().FindUnit("s"));
    const VDouble frames(10);
    points->SetProperty("TimePeriod", "", &period);
    points->SetProperty("FrameRange", "", &frames);
    VUnit* m = VUnitManager::Instance().FindUnit("m");
    for (int f = 0; f < 10; ++f)
      points->AppendValue(std::make_unique<VVector>(at.x + f * 0.01, at.y, at.z, m), nullptr);
    folder.AddData(points.get());
    return points.get();
  }
  // A Trajectories folder of the trial holding A, B, C and D.
  VTreeNode* AddTrajectories() {
    VRef<VTreeNode> folder = MakeRef<VTreeNode>(14u);
    trial_->AddChild(folder.get(), true);
    AddPoint(*folder, "A", {0, 0, 0});
    // B lies 0.4 straight above A, which gives the length of the segment in the pose test.
    AddPoint(*folder, "B", {0.0, 0.0, 0.4});
    AddPoint(*folder, "C", {0.1, 0.0, 0.0});
    AddPoint(*folder, "D", {0.0, 0.1, 0.0});
    return folder.get();
  }
  VDataTimeMKRDisplaySet* AddMarkerSet() {
    // The set takes over the definition through the unique_ptr, so each marker set has its own.
    VRef<VDataTimeMKRDisplaySet> set =
        MakeRef<VDataTimeMKRDisplaySet>(std::make_unique<FixedDefinition>(), std::string());
    trial_->AddData(set.get());
    return set.get();
  }

  // What the writer puts into a stream, without the stream's head.
  static std::string Piece(const std::function<void(VObjectStreamer&)>& write) {
    // The inner block ends the stream's life before the text is taken, so nothing it still holds
    // can be missed. The stream puts its head in front of what is written; cutting that off leaves
    // a piece that can be joined to others behind a single StreamHead().
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      write(stream);
      stream.Flush();
    }
    return out.str().substr(StreamHead().size());
  }
  // Visuals without data are told apart by name: a parent keeps one of equal visuals.
  template <typename T>
  static T* Named(T* visual, int n) {
    // The name only has to differ between siblings. Without it a second visual without data would
    // be merged into the first, and the pointer the test holds would not be the one shown.
    visual->SetName("#" + std::to_string(n));
    return visual;
  }
  static std::string Byte(uint8_t value) { return std::string(1, static_cast<char>(value)); }
  static std::string Long(int32_t value) {
    return Piece([&](VObjectStreamer& s) { s.WriteLong(value); });
  }
};

// ---------------------------------------------------------------- shared settings

TEST_F(DisplaySetVisualsTest, ALineShapeLeavesThePlainSetsSticksThicknessButTheMarkerSetPushesIt) {
  // The stick gets a thickness of its own, then the set changes only its shape and length
  // fraction. The plain set leaves the stick at 0.02, while the marker set hands down its own
  // 0.004 again.
  VTreeNode* folder = AddTrajectories();
  VData* a = folder->GetData(0);
  VData* b = folder->GetData(1);
  struct Case {
    bool marker_set;
    double thickness_after;
  };
  for (const Case& c : {Case{false, 0.02}, Case{true, 0.004}}) {
    VVisualS3dDisplaySet* set =
        c.marker_set ? new VVisualS3dMKRDisplaySet(nullptr) : new VVisualS3dDisplaySet(nullptr, 0);
    Add(subject_, set);
    // The arguments are shape, mode, absolute thickness, relative thickness and length fraction.
    set->SetStickStyle(0, 0, 0.004, 0.3, 1.0);
    auto* stick = Add(set, new VVisualS3dStick(a, b, 0));
    // Set after the stick has joined the set, so that it differs from the set's 0.004 and a push
    // from the set can be told from none.
    stick->SetThickness(0, 0.02);
    // Only the shape and the fraction change.
    set->SetStickStyle(VVisualS3dDisplaySet::kStickLine, 0, 0.004, 0.3, 0.5);
    EXPECT_EQ(stick->GetStyle(), VVisualS3dDisplaySet::kStickLine);
    EXPECT_DOUBLE_EQ(stick->GetAbsoluteThickness(), c.thickness_after) << c.marker_set;
    EXPECT_DOUBLE_EQ(set->GetLengthFraction(), 0.5);
    // Removed so that the next case starts from a subject without a display set.
    subject_->RemoveChild(set);
  }
}

TEST_F(DisplaySetVisualsTest, ASegmentShapeThatCannotBeShownLeavesTheSetAndSegmentAsTheyWere) {
  // The set hands its shape to the segments it holds, and the draw mode follows the shape: 2 for
  // the diamond, 4 for the truncated cone.
  auto* set = Add(subject_, new VVisualS3dDisplaySet(nullptr, 0));
  auto* segment = Add(set, new VVisualS3dSegment(nullptr, 0, "Thigh"));
  set->SetSegmentStyle(VVisualS3dSegment::kStyleDiamond, "");
  EXPECT_EQ(segment->GetStyle(), VVisualS3dSegment::kStyleDiamond);
  EXPECT_EQ(segment->GetDrawMode(), 2);
  set->SetSegmentStyle(VVisualS3dSegment::kStyleTruncatedCone, "");
  EXPECT_EQ(segment->GetDrawMode(), 4);
  // No mesh file can be read here: the mesh style is refused and the set keeps the cone.
  set->SetSegmentStyle(VVisualS3dSegment::kStyleMesh, "Bones.obj");
  // A refused style must not leave the two out of step: the segment still shows the cone and the
  // set still reports it.
  EXPECT_EQ(segment->GetStyle(), VVisualS3dSegment::kStyleTruncatedCone);
  EXPECT_EQ(set->GetSegmentShape(), VVisualS3dSegment::kStyleTruncatedCone);
  // Outside a display set a mesh cannot be bound at all.
  auto* alone = Add(subject_, new VVisualS3dSegment(nullptr, 0, "Foot"));
  // SetStyle answers the style that is in force afterwards, so a refusal is seen in the result:
  // the box, not the mesh that was asked for.
  EXPECT_EQ(alone->SetStyle(VVisualS3dSegment::kStyleMesh, C3Matrix()),
            VVisualS3dSegment::kStyleBox);
}

// ---------------------------------------------------------------- records

TEST_F(DisplaySetVisualsTest, ThePlainSetReadsEveryVersionAndHandsAContextToItsSubject) {
  // Takes one written record apart and joins the pieces in the order each version uses, so every
  // version is read against the same values.
  VRef<VEventContext> context = MakeRef<VEventContext>("Left");
  trial_->AddChild(context.get(), true);
  // Starts without a context, so that one found later can only have come from the record.
  subject_->SetEventContext(nullptr);

  auto* written = Add(subject_, new VVisualS3dDisplaySet(nullptr, 0));
  written->SetName("Pat");
  written->SetStickStyle(1, 1, 0.006, 0.4, 0.8);
  const std::string body = Write(*written).substr(StreamHead().size());
  // The qualified call writes just the base class's part, without the set's version byte and
  // settings.
  const std::string base = Piece([&](VObjectStreamer& s) { written->VVisualS3d::Save(s); });
  // The current record is the version byte, the settings and then the base record. Dropping the
  // first byte and as many bytes as the base takes at the end leaves the settings alone; this
  // holds only while the base record comes last.
  const std::string settings = body.substr(1, body.size() - 1 - base.size());
  const std::string reference =
      Piece([&](VObjectStreamer& s) { VVisualS3d::WriteDataReference(s, context.get()); });
  const std::pair<int, std::string> versions[] = {
      {1, Byte(1) + base + settings},
      {2, Byte(2) + settings + base},
      {3, Byte(3) + reference + settings + base},
      {4, body},
  };
  for (const auto& [version, bytes] : versions) {
    auto* read = Add(subject_, Named(new VVisualS3dDisplaySet(nullptr, 0), version));
    Read(*read, StreamHead() + bytes);
    // The visual was named after its version, so finding "Pat" shows that the base record was read
    // from the right place in the stream.
    EXPECT_EQ(read->GetName(), "Pat") << version;
    EXPECT_EQ(read->GetStickShape(), 1) << version;
    EXPECT_EQ(read->GetStickMode(), 1) << version;
    EXPECT_DOUBLE_EQ(read->GetRelativeThickness(), 0.4) << version;
    EXPECT_DOUBLE_EQ(read->GetLengthFraction(), 0.8) << version;
    // Version 3 alone carries a context reference, and the set passes it to its subject. The
    // context is cleared after each round so that it cannot show up in the next.
    EXPECT_EQ(subject_->GetEventContext(), version == 3 ? context.get() : nullptr) << version;
    subject_->SetEventContext(nullptr);
  }
  // 0 and 5 lie just outside the accepted versions 1 to 4. The reader must throw, not go on with a
  // layout it does not know.
  for (uint8_t bad : {uint8_t{0}, uint8_t{5}}) {
    auto* read = Add(subject_, Named(new VVisualS3dDisplaySet(nullptr, 0), 10 + bad));
    EXPECT_ANY_THROW(Read(*read, StreamHead() + Byte(bad) + settings + base)) << int{bad};
  }
}

TEST_F(DisplaySetVisualsTest, AGroupStoredUnderTheOlderCodeReadsAsAPlainSet) {
  auto* group = Add(root_, new VVisualS3d(nullptr, 0));
  group->SetName("Pat");
  std::string bytes = Write(*root_);
  // The older code has the same length as the plain visual's own.
  const size_t at = bytes.rfind("S3D");
  ASSERT_NE(at, std::string::npos);
  // Replacing the code in place works because both codes are equally long: no stored length or
  // later position changes.
  bytes.replace(at, 3, VVisualS3dDisplaySet::kLegacyCode);
  auto* read = new VVisualS3d(nullptr, 0);
  Read(*read, bytes);
  // The subject comes first and the group second, as they were added to the root.
  ASSERT_EQ(read->GetChildCount(), 2);
  auto* set = dynamic_cast<VVisualS3dDisplaySet*>(read->ChildAt(1));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetName(), "Pat");
  // The old code only selects the class on reading; the set reports its present code, so it is not
  // kept under the old one.
  EXPECT_EQ(set->GetClassCode(), "SSP");
  // This root was made here and given to no parent, so the test drops the reference itself.
  read->Release();
}

TEST_F(DisplaySetVisualsTest, TheMarkerSetBuildsItsChildrenAndReadsItsOlderRecords) {
  AddTrajectories();
  VDataTimeMKRDisplaySet* data = AddMarkerSet();
  auto* written = Add(subject_, new VVisualS3dMKRDisplaySet(data));
  // Two sticks, A-B and C-D, and then the segment "Trunk", all made from the marker set's
  // definition when the visual is built on its data.
  ASSERT_EQ(written->GetChildCount(), 3);
  EXPECT_NE(dynamic_cast<VVisualS3dStick*>(written->ChildAt(0)), nullptr);
  auto* segment = dynamic_cast<VVisualS3dMKRSegment*>(written->ChildAt(2));
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->GetName(), "Trunk");
  EXPECT_EQ(segment->GetShape(), VVisualS3dMKRSegment::kShapeDiamond);
  written->SetStickStyle(1, 0, 0.005, 0.3, 0.9);

  const std::string body = Write(*written).substr(StreamHead().size());
  const std::string reference =
      Piece([&](VObjectStreamer& s) { VVisualS3d::WriteDataReference(s, data); });
  // The stick settings as both older versions hold them: two bytes and three values. They are
  // written by hand because the present Save is not bound to this layout.
  const std::string sticks = Piece([&](VObjectStreamer& s) {
    s.WriteByte(0);
    s.WriteByte(1);
    s.WriteValue(VDouble(0.005));
    s.WriteValue(VDouble(0.3));
    s.WriteValue(VDouble(0.9));
  });
  // Version 2 holds the record of VVisual itself, while version 9 further down ends with that of
  // VVisualS3d. The two are not interchangeable.
  const std::string plain = Piece([&](VObjectStreamer& s) { written->VVisual::Save(s); });
  // Version 2: no mesh file, per-child settings (the first child red, no grandchildren).
  const std::string version2 = Byte(2) + plain + reference + sticks + Byte(2) + Long(1) +
                               Piece([](VObjectStreamer& s) { s.WriteULong(0x0000FF); }) + Long(0) +
                               Long(-1);
  // Made without data, so the reference in the record is its one source for the marker set and for
  // the children built from it.
  auto* old = Add(subject_, Named(new VVisualS3dMKRDisplaySet(nullptr), 2));
  Read(*old, StreamHead() + version2);
  ASSERT_EQ(old->GetChildCount(), 3) << "rebuilt from the marker set";
  // The colour kept for the first child has to be applied after the children are rebuilt, or the
  // rebuild would lose it.
  EXPECT_EQ(old->ChildAt(0)->GetColour(), 0x0000FFu);
  // This is the byte written after the stick settings: 2 in the version 2 record, 0 after the mesh
  // file in version 9.
  EXPECT_EQ(old->GetSegmentShape(), 2);
  EXPECT_EQ(old->GetMeshFile(), "");

  // Version 9: an event context before the settings, no per-child settings, the base record.
  VRef<VEventContext> context = MakeRef<VEventContext>("Right");
  trial_->AddChild(context.get(), true);
  const std::string context_reference =
      Piece([&](VObjectStreamer& s) { VVisualS3d::WriteDataReference(s, context.get()); });
  const std::string base = Piece([&](VObjectStreamer& s) { written->VVisualS3d::Save(s); });
  const std::string mesh = Piece([](VObjectStreamer& s) { s.WriteString("Bones.obj"); });
  const std::string version9 =
      Byte(9) + reference + context_reference + sticks + mesh + Byte(0) + base;
  auto* newer = Add(subject_, Named(new VVisualS3dMKRDisplaySet(nullptr), 9));
  Read(*newer, StreamHead() + version9);
  // As with the plain set, the context in the record ends up on the subject and not on the display
  // set.
  EXPECT_EQ(subject_->GetEventContext(), context.get());
  EXPECT_EQ(newer->GetChildCount(), 3) << "the children come from the base record";
  EXPECT_EQ(newer->GetMeshFile(), "Bones.obj");
  EXPECT_EQ(newer->GetSegmentShape(), 0);

  // The current version reads back as written.
  auto* again = Add(subject_, Named(new VVisualS3dMKRDisplaySet(nullptr), 10));
  Read(*again, StreamHead() + body);
  EXPECT_EQ(again->GetData(), data);
  EXPECT_EQ(again->GetStickShape(), 1);
  EXPECT_DOUBLE_EQ(again->GetLengthFraction(), 0.9);
  ASSERT_EQ(again->GetChildCount(), 3);
  auto* read_segment = dynamic_cast<VVisualS3dMKRSegment*>(again->ChildAt(2));
  ASSERT_NE(read_segment, nullptr);
  // Compares pointers: the stored reference must lead back to the very data object the written
  // segment uses, not to a copy.
  EXPECT_EQ(read_segment->GetLateral(), segment->GetLateral());
  // A version byte of 11 is refused, whatever follows it.
  EXPECT_ANY_THROW(Read(*again, StreamHead() + Byte(11) + reference));
}

// ---------------------------------------------------------------- marker-set segment

// The program's maker answers the visual it added; a set the parent already shows is merged into
// the one there and the new visual goes (the sanitizers see it freed once, and not touched after).
TEST_F(DisplaySetVisualsTest, TheMarkerSetMakerAnswersTheVisualAddedAndNullWhenAlreadyShown) {
  AddTrajectories();
  VDataTimeMKRDisplaySet* data = AddMarkerSet();
  // Without a parent there is nothing to add the visual to, and the maker answers null.
  EXPECT_EQ(MakeWorkspaceMarkerSetVisual(*data, nullptr), nullptr);
  const int32_t before = subject_->GetChildCount();
  VVisual* shown = MakeWorkspaceMarkerSetVisual(*data, subject_);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetParentVisual(), subject_);
  // The maker must give up its own reference once the parent has taken one; a count of 2 here
  // would mean the visual is never freed.
  EXPECT_EQ(shown->GetReferenceCount(), 1) << "held by the parent alone";
  EXPECT_EQ(shown->GetChildCount(), 3);
  // The answer is null even though the set is on view, so a caller cannot use it to find the
  // visual already there. The checks below show that the first visual stays in place with its
  // children.
  EXPECT_EQ(MakeWorkspaceMarkerSetVisual(*data, subject_), nullptr);
  EXPECT_EQ(subject_->GetChildCount(), before + 1);
  EXPECT_EQ(subject_->ChildAt(before), shown);
  EXPECT_EQ(shown->GetChildCount(), 3);
}

TEST_F(DisplaySetVisualsTest, AMarkerSetSegmentsPoseIgnoresWhereItsLateralMarkerIs) {
  VTreeNode* folder = AddTrajectories();
  VData* o = folder->GetData(0);
  VData* p = folder->GetData(1);
  VData* a = folder->GetData(2);
  VData* l = AddPoint(*folder, "L", {5.0, -3.0, 7.0});
  VData* elsewhere = AddPoint(*folder, "L2", {-1.0, 2.0, 0.0});
  // Three segments on the same origin, proximal and anterior data, differing only in the lateral
  // marker: one far off, one elsewhere and one missing. All three must give the same pose.
  auto* with = Add(subject_, new VVisualS3dMKRSegment(o, p, a, l, "Trunk"));
  auto* moved = Add(subject_, new VVisualS3dMKRSegment(o, p, a, elsewhere, "Trunk2"));
  auto* without = Add(subject_, new VVisualS3dMKRSegment(o, p, a, nullptr, "Trunk3"));
  C3Matrix first;
  C3Matrix second;
  C3Matrix third;
  ASSERT_TRUE(with->ComputePose(3, first));
  ASSERT_TRUE(moved->ComputePose(3, second));
  ASSERT_TRUE(without->ComputePose(3, third));
  // Covers the whole matrix: three rows of axes and the row of the translation.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      EXPECT_DOUBLE_EQ(first[row][column], second[row][column]);
      EXPECT_DOUBLE_EQ(first[row][column], third[row][column]);
    }
  }
  // Every axis is as long as the segment (origin to proximal, 0.4 m); z points at the proximal.
  // (Series keep single precision.)
  EXPECT_NEAR(first[0].Length(), 0.4, 1e-6);
  // The x and y axes are scaled like z, so the shape keeps its proportions at any segment length.
  EXPECT_NEAR(first[1].Length(), 0.4, 1e-6);
  // Both markers drift along x by the same amount, so the line from A to B stays vertical and 0.4
  // long in every frame.
  EXPECT_NEAR(first[2].z, 0.4, 1e-6);
  // The pose sits on the origin marker A, which has moved 3 x 0.01 = 0.03 along x by frame 3.
  EXPECT_NEAR(first.Translation().x, 0.03, 1e-6);
  // A segment without a lateral marker has no picture; a frame outside the data has no pose.
  without->AttachToScene(scene_.get());
  EXPECT_EQ(without->GetAppearance(), nullptr);
  // The series has ten frames, 0 to 9, so 10 is the first one outside.
  EXPECT_FALSE(with->ComputePose(10, first));
  // A proximal marker on the origin collapses the shape without leaving numbers.
  auto* collapsed = Add(subject_, new VVisualS3dMKRSegment(o, o, a, l, "Flat"));
  // The pose still counts as found; the zero length shows in the matrix instead of in the result.
  ASSERT_TRUE(collapsed->ComputePose(3, first));
  // Lengths cannot be negative, so a sum of 0 means that all three axes are 0. A NaN would fail
  // the comparison.
  EXPECT_DOUBLE_EQ(first[0].Length() + first[1].Length() + first[2].Length(), 0.0);
}

// ---------------------------------------------------------------- segment record

TEST_F(DisplaySetVisualsTest, ASegmentRecordKeepsItsStyleMeshAndAdjustmentAndReadsVersionOne) {
  auto* set = Add(subject_, new VVisualS3dDisplaySet(nullptr, 0));
  auto* written = Add(set, new VVisualS3dSegment(nullptr, 0, "Thigh"));
  written->SetStyle(VVisualS3dSegment::kStyleTruncatedCone, C3Matrix());
  written->SetMeshFile("Bones.obj");
  // The move is given in thousandths of the unit the adjustment is kept in: 10 comes back as a
  // translation of 0.01.
  written->MoveBy(C3Vector(10, 0, 0));
  auto* read = Add(set, new VVisualS3dSegment(nullptr, 0, "read"));
  Read(*read, Write(*written));
  EXPECT_EQ(read->GetStyle(), VVisualS3dSegment::kStyleTruncatedCone);
  // The mesh name started as the name given to the constructor. The reading segment was made as
  // "read", so "Thigh" must have come from the record.
  EXPECT_EQ(read->GetMeshName(), "Thigh");
  EXPECT_EQ(read->GetMeshFile(), "Bones.obj");
  EXPECT_NEAR(read->GetAdjust().Translation().x, 0.01, 1e-12);

  // Version 1: the base record, style, mesh name, an unused double and data reference.
  const std::string base = Piece([&](VObjectStreamer& s) { written->VVisualS3d::Save(s); });
  // The style byte 1 reads as the diamond. The double and the reference that follow must be
  // consumed although nothing is made of them.
  const std::string rest = Piece([](VObjectStreamer& s) {
    s.WriteByte(1);
    s.WriteString("Shank");
    s.WriteDouble(3.5);
    VVisualS3d::WriteDataReference(s, nullptr);
  });
  auto* old = Add(set, new VVisualS3dSegment(nullptr, 0, "old"));
  Read(*old, StreamHead() + Byte(1) + base + rest);
  EXPECT_EQ(old->GetStyle(), VVisualS3dSegment::kStyleDiamond);
  EXPECT_EQ(old->GetMeshName(), "Shank");
  // Version 1 stores no adjustment, so the segment must end up with the identity.
  EXPECT_TRUE(old->GetAdjust().IsIdentity());
  // The rest of the record is a valid version 1 body, so it is the version byte 6 that has to
  // cause the refusal.
  EXPECT_ANY_THROW(Read(*old, StreamHead() + Byte(6) + base + rest));
}

// ---------------------------------------------------------------- character

TEST_F(DisplaySetVisualsTest, ACharacterShowsTheModelsSegmentsMarkersAndSticks) {
  VTreeNode* trajectories = AddTrajectories();
  VRef<VTreeNode> skeleton = MakeRef<VTreeNode>(47u);
  trial_->AddChild(skeleton.get(), true);
  VRef<VDataCharacter> character = MakeRef<VDataCharacter>();
  character->SetName("Model");
  // The second stick names a marker that the model does not have, so just one stick is expected
  // below.
  character->SetSticks(
      {VMarkerStick("LASI", "LKNE", VVector(0.0, 128.0, 255.0)), VMarkerStick("LASI", "NONE")});
  skeleton->AddData(character.get());
  auto add_segment = [&](VTreeNode& parent, const std::string& name) {
    VRef<VDataSegment> data = MakeRef<VDataSegment>();
    data->SetName(name);
    data->SetColour(VVector(255.0, 0.0, 0.0));
    VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>(data, VRef<VData>());
    folder->SetName(name);
    parent.AddChild(folder.get(), true);
    // The parent folder holds the segment folder once it is added, which keeps the plain pointer
    // good after the local reference ends.
    return folder.get();
  };
  auto add_marker = [&](VTreeNode& folder, const std::string& name, VData* source) {
    VRef<VDataMarker> marker = MakeRef<VDataMarker>();
    marker->SetName(name);
    marker->SetSource(source);
    folder.AddData(marker.get());
  };
  VTreeNode* pelvis = add_segment(*skeleton, "Pelvis");
  // The thigh is put inside the pelvis folder, so the character has to descend through nested
  // segments to find it.
  VTreeNode* thigh = add_segment(*pelvis, "Thigh");
  add_marker(*pelvis, "LASI", trajectories->GetData(0));
  add_marker(*thigh, "LKNE", trajectories->GetData(1));
  add_marker(*thigh, "LHEE", nullptr);  // no trajectory: not shown

  VVisual* shown = MakeWorkspaceCharacterVisual(*character, subject_);
  auto* made = dynamic_cast<VVisualS3dCharacter*>(shown);
  ASSERT_NE(made, nullptr);
  // The character is not put straight into the subject: the visual between them is the group named
  // after the path of the data's folder.
  EXPECT_EQ(made->GetParentVisual()->GetName(), skeleton->GetPath(false, 0));
  std::vector<std::string> codes;
  for (int32_t i = 0; i < made->GetChildCount(); ++i)
    codes.push_back(made->ChildAt(i)->GetClassCode());
  // The order follows the folders downwards, each segment before its own markers and the sticks at
  // the end. LHEE has no trajectory and adds nothing.
  EXPECT_EQ(codes, (std::vector<std::string>{"SEG", "MKR", "SEG", "MKR", "STK"}));
  // Red sits in the lowest byte: (255, 0, 0) becomes 0x0000FF. The stick's (0, 128, 255) becomes
  // 0xFF8000 in the same way, 128 as 0x80 in the middle byte and 255 as 0xFF in the top one.
  EXPECT_EQ(made->ChildAt(0)->GetColour(), 0x0000FFu) << "the model segment's own colour";
  auto* stick = dynamic_cast<VVisualS3dStick*>(made->ChildAt(4));
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(stick->GetStyle(), VVisualS3dDisplaySet::kStickLine);
  EXPECT_EQ(stick->GetColour(), 0xFF8000u) << "the stick map's colour";

  // The program's refresh after a model edit reaches the character through its data.
  RefreshWorkspaceCharacterVisual(*character);
  // The count stays at 5, so a refresh must replace the children and not add a second set beside
  // them.
  EXPECT_EQ(made->GetChildCount(), 5);

  // Read back through the registry's prototype.
  const std::string bytes = Write(*made);
  // Goes through the registry and not the constructor, so the test also covers the factory that a
  // stored "CHR" is made with.
  VVisual* prototype = VVisualRegistry::Instance().CreateVisual("CHR");
  auto* read = dynamic_cast<VVisualS3dCharacter*>(prototype);
  ASSERT_NE(read, nullptr);
  Add(subject_, read);
  Read(*read, bytes);
  // The prototype comes without data; the record's reference has to find the character in the
  // trial again, and the children follow from it.
  EXPECT_EQ(read->GetData(), character.get());
  EXPECT_EQ(read->GetChildCount(), 5);
  EXPECT_EQ(read->GetStickShape(), VVisualS3dDisplaySet::kStickLine);
}

// ---------------------------------------------------------------- menu

TEST_F(DisplaySetVisualsTest, ShowAnglesIsEnabledForTwoSelectedChildrenAndTakesTheSecondFirst) {
  AddTrajectories();
  auto* set = Add(subject_, new VVisualS3dDisplaySet(nullptr, 0));
  // Each segment gets different data, so the set keeps all three and the pair found later can be
  // told apart by data.
  auto* first = Add(set, new VVisualS3dSegment(trial_->GetChild(0)->GetData(0), 0, "Thigh"));
  auto* second = Add(set, new VVisualS3dSegment(trial_->GetChild(0)->GetData(1), 0, "Shank"));
  auto* third = Add(set, new VVisualS3dSegment(trial_->GetChild(0)->GetData(2), 0, "Foot"));
  const std::vector<std::pair<std::vector<VVisualS3d*>, bool>> cases = {
      {{first}, false}, {{first, second}, true}, {{first, second, third}, false}};
  for (const auto& [selected, enabled] : cases) {
    // Clears the selection of the previous case, which would otherwise add to the count.
    set->DeselectAll();
    for (VVisualS3d* child : selected) child->SetSelected(1);
    plat::menu::Menu menu;
    set->AddContextMenuItems(menu, 0, 0);
    plat::menu::Menu::Location at = menu.find(resources::ids::kWorkspaceShowAngles);
    ASSERT_TRUE(at) << selected.size();
    // The item is in the menu in every case; only its greyed flag changes. It is clear for exactly
    // two selected children, and set for one or three.
    const uint32_t state = at.menu->state(at.position, plat::menu::kByPosition);
    EXPECT_EQ((state & plat::menu::kGrayed) == 0, enabled) << selected.size();
    EXPECT_TRUE(menu.find(resources::ids::kDisplaySetAppearance)) << selected.size();
  }
  set->DeselectAll();
  // The third child is selected before the first and comes back as the first of the pair, so the
  // result does not follow the order of the children in the set.
  third->SetSelected(1);
  first->SetSelected(1);
  VData* a = nullptr;
  VData* b = nullptr;
  ASSERT_TRUE(set->GetSelectedSegmentPair(a, b));
  EXPECT_EQ(a, third->GetData());
  EXPECT_EQ(b, first->GetData());
}

TEST_F(DisplaySetVisualsTest,
       ShowAxesOfAMarkerSetSegmentPutsItsMarkersAndSticksInItsTrialsSubject) {
  AddTrajectories();
  VDataTimeMKRDisplaySet* data = AddMarkerSet();
  auto* set = Add(subject_, new VVisualS3dMKRDisplaySet(data));
  // The two sticks come first, so the segment is the third child.
  auto* segment = dynamic_cast<VVisualS3dMKRSegment*>(set->ChildAt(2));
  ASSERT_NE(segment, nullptr);
  // Without a picture in a scene nothing is made.
  segment->SetSelected(1);
  Choose(resources::ids::kSegmentShowAxes);
  // Only the subject is there: the command needs the segment's appearance, which does not exist
  // until the root is attached to a scene.
  EXPECT_EQ(root_->GetChildCount(), 1);

  root_->AttachToScene(scene_.get());
  ASSERT_NE(segment->GetAppearance(), nullptr);
  Choose(resources::ids::kSegmentShowAxes);
  ASSERT_EQ(root_->GetChildCount(), 2) << "the trial had no subject visual of its path";
  auto* made = dynamic_cast<VVisualS3dSubject*>(root_->ChildAt(1));
  ASSERT_NE(made, nullptr);
  // The new subject is found by name, which is the path of the trial that holds the marker data.
  EXPECT_EQ(made->GetName(), trial_->GetPath(false, 0));
  std::vector<uint32_t> marker_colours;
  int32_t sticks = 0;
  for (int32_t i = 0; i < made->GetChildCount(); ++i) {
    auto* child = dynamic_cast<VVisualS3d*>(made->ChildAt(i));
    if (dynamic_cast<VVisualS3dMarker*>(child)) marker_colours.push_back(child->GetColour());
    if (dynamic_cast<VVisualS3dStick*>(child)) ++sticks;
  }
  ASSERT_EQ(marker_colours.size(), 4u);
  // The first marker's colour is left open. The three after it are red, green and blue, in that
  // order, with red in the lowest byte.
  EXPECT_EQ(std::vector<uint32_t>(marker_colours.begin() + 1, marker_colours.end()),
            (std::vector<uint32_t>{0x0000FF, 0x00FF00, 0xFF0000}));
  // One stick for each of the three axes, next to the four markers.
  EXPECT_EQ(sticks, 3);
}

}  // namespace
