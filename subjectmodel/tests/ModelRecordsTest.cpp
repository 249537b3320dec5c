/*
 * Writes objects of the subject model to a stream, reads them back and compares the copies with
 * what was set. Single objects go through the RoundTrip helper, while the folder tree, the build
 * 160 record and the damaged counts are laid out on a VObjectStreamerIOStream by hand, because
 * there the exact bytes or the reader itself matter. The class registry ties these together:
 * records name their class, and reading makes the object from that name. The context menu test
 * stands apart and looks at command ids, texts and states. Each test builds its own objects, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/tests/SubjectModelTestSupport.h"

namespace {

using recordtest::RoundTrip;

// The folder kinds and data classes built by other parts of the program.
const std::set<std::string> kBuiltElsewhere = {
    "VEventContext",       "VTreeNodeSubject",    "VTreeNodeAveraged",    "VDataEventInstant",
    "VDataTimeForcePlate", "VDataRealTimeMarker", "VDataRealTimeSegment", "VDataRealTimeStick",
    "VDataRealTimeTime",   "VDataRealTimeJoint"};

// The registry goes by the name written in files, which may differ from the C++ class name. A
// VDataCharacter is made from "VDataKinematicCharacter", and asking for "VDataCharacter" gives
// nothing. Changing such a key would leave stored records without a class to read them.
TEST_F(SubjectModelTest, Registry_CreatesTheModelClassesByTheirFileNames) {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  EXPECT_TRUE(DynamicRefCast<VDataCharacter>(registry.CreateData("VDataKinematicCharacter")));
  EXPECT_FALSE(registry.CreateByClassName("VDataCharacter"));
  EXPECT_TRUE(DynamicRefCast<VDataTimeMKRDisplaySet>(registry.CreateData("VDataMKRDisplaySet")));
  EXPECT_FALSE(registry.CreateByClassName("VDataTimeMKRDisplaySet"));
  // A listed name must either have a builder or stand in kBuiltElsewhere, so a class registered
  // without a builder fails here until it is added to that set.
  for (const std::string& name : registry.GetClassNames())
    EXPECT_TRUE(registry.IsBuilt(name) || kBuiltElsewhere.count(name)) << name;
}

// Whatever the registry makes reads back, as its own class, exactly what it wrote.
TEST_F(SubjectModelTest, EveryRegisteredClassReadsBackAsItself) {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  for (const std::string& name : registry.GetClassNames()) {
    // Names without a builder give null and are passed over here; the test above is the one that
    // notices when such a name is unexpected.
    VRef<VDataBarElement> element = registry.CreateByClassName(name);
    // A movie is named after its file.
    if (!element || name == "VDataMovie") continue;
    element->SetName("Item");
    VRef<VDataBarElement> copy =
        recordtest::ReadWithClassName(recordtest::WriteWithClassName(*element));
    // ASSERT leaves the whole test, so the first class that cannot be read back hides the results
    // of the names after it.
    ASSERT_TRUE(copy) << name;
    // The copy arrives as a plain VDataBarElement, so only the class name shows whether the right
    // class was made.
    EXPECT_EQ(copy->GetClassName(), element->GetClassName()) << name;
    EXPECT_EQ(copy->GetDisplayName(), "Item") << name;
  }
}

TEST_F(SubjectModelTest, Character_RoundTripsNamesAndSticks) {
  VRef<VDataCharacter> character = MakeRef<VDataCharacter>();
  character->SetSkeletonName("Lower body");
  character->SetMarkerSetName("PiG");
  // The two sticks differ in every field. The checks below look at the second one, which comes out
  // right only if the first was read to its exact end.
  character->SetSticks({{"LASI", "RASI", VVector(255, 0, 0)}, {"LKNE", "LANK", VVector(1, 2, 3)}});
  VRef<VDataCharacter> copy = RoundTrip<VDataCharacter>(*character);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetSkeletonName(), "Lower body");
  EXPECT_EQ(copy->GetMarkerSetName(), "PiG");
  ASSERT_EQ(copy->GetSticks().size(), 2u);
  EXPECT_EQ(copy->GetSticks()[1].marker2, "LANK");
  EXPECT_DOUBLE_EQ(copy->GetSticks()[1].colour.z, 3);
  EXPECT_EQ(copy->GetElementType(), 47u);
}

TEST_F(SubjectModelTest, SegmentFolder_RoundTripsSegmentAndFreeJoint) {
  VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>();
  folder->SetName("LFemur");
  // Nothing was added to the folder, so it has to supply its segment and joint itself. The
  // getters' results are cast to the concrete classes, and a null from either cast ends the test
  // before it is used.
  auto* segment = dynamic_cast<VDataSegment*>(folder->GetSegmentData());
  auto* joint = dynamic_cast<VDataJoint*>(folder->GetJointData());
  ASSERT_TRUE(segment && joint);
  segment->SetName("LFemur");
  segment->SetSize(VDoubleGaussian(0.42, 0.001), false);
  segment->SetMass(VDouble(7.5, U("kg")));
  segment->SetOrientation(VVectorGaussian(VVector(0.1, 0.2, 0.3)), false);
  segment->SetMarkerNames({"LFEO", "LFEA", "LFEL", "LFEP"});
  joint->SetName("LHip");
  joint->SetType(4);  // free: six parameters
  // Labels and both bound lists have six entries each, one for each parameter of the free joint.
  joint->SetLabels({"a", "b", "c", "d", "e", "f"});
  joint->SetBounds({0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
  joint->SetAxis(2, C3Vector(0, 1, 0));

  VRef<VTreeNodeSegment> copy = RoundTrip<VTreeNodeSegment>(*folder);
  ASSERT_TRUE(copy);
  auto* segment_copy = dynamic_cast<VDataSegment*>(copy->GetSegmentData());
  auto* joint_copy = dynamic_cast<VDataJoint*>(copy->GetJointData());
  ASSERT_TRUE(segment_copy && joint_copy);
  EXPECT_DOUBLE_EQ(segment_copy->GetSizeRef().GetMean(), 0.42);
  EXPECT_DOUBLE_EQ(segment_copy->GetSizeRef().GetVariance(), 0.001);
  EXPECT_EQ(segment_copy->GetOrientationRef().GetMean(), C3Vector(0.1, 0.2, 0.3));
  VDouble mass;
  segment_copy->GetMass(mass);
  EXPECT_DOUBLE_EQ(mass.GetValue(), 7.5);
  EXPECT_EQ(segment_copy->GetMarkerNames(), segment->GetMarkerNames());
  EXPECT_EQ(joint_copy->GetType(), 4);
  // The test never sets means, current values or covariance, so their size of six has to follow
  // from the joint type.
  EXPECT_EQ(joint_copy->GetMean().size(), 6u);
  EXPECT_EQ(joint_copy->GetCurrentValues().size(), 6u);
  EXPECT_EQ(joint_copy->GetCovariance().rows, 6u);
  // Entry 35 is the last of the 6 by 6 matrix: row 5, column 5 gives 5 * 6 + 5 = 35, a diagonal
  // entry. Its value 1e10 is not set above, so it is the joint's own default variance.
  EXPECT_DOUBLE_EQ(joint_copy->GetCovariance().entries[35], 1e10);
  EXPECT_EQ(joint_copy->GetLabels()[5], "f");
  EXPECT_TRUE(joint_copy->HasBounds());
  EXPECT_EQ(joint_copy->GetAxis(2), C3Vector(0, 1, 0));
  EXPECT_EQ(joint_copy->GetDisplayName(), "LHip");
}

TEST_F(SubjectModelTest, MarkerAndMuscleObjects_RoundTripTheirFields) {
  VRef<VDataMarker> marker = MakeRef<VDataMarker>();
  marker->SetLabel("LKNE");
  marker->SetRadius(0.007);
  VRef<VDataMarker> marker_copy = RoundTrip<VDataMarker>(*marker);
  ASSERT_TRUE(marker_copy);
  EXPECT_DOUBLE_EQ(marker_copy->GetRadius(), 0.007);
  // No source was set, and its absence has to survive the record too.
  EXPECT_FALSE(marker_copy->GetSource());
  EXPECT_EQ(marker_copy->GetLabel(), "");  // the label is not stored

  VRef<VDataMuscle> muscle = MakeRef<VDataMuscle>();
  VDataMuscle::SDefinition& d = muscle->GetDefinition();
  d.blend = true;
  d.maximum_force = 1200;
  d.tendon_slack_length = 0.31;
  d.origin_segment = "$/1 1/Pelvis";
  // The second wrap object is deliberately absent. The comparison of the whole lists below fails
  // if the empty entry is dropped, moved or turned into an empty string.
  d.wrap_objects = {std::string("$/1 1/Wrap1"), std::nullopt};
  d.muscle_model = "$/1 1/Hill";
  VRef<VDataMuscle> muscle_copy = RoundTrip<VDataMuscle>(*muscle);
  ASSERT_TRUE(muscle_copy);
  const VDataMuscle::SDefinition& c = muscle_copy->GetDefinition();
  EXPECT_TRUE(c.blend);
  EXPECT_DOUBLE_EQ(c.maximum_force, 1200);
  EXPECT_DOUBLE_EQ(c.tendon_slack_length, 0.31);
  EXPECT_EQ(c.origin_segment, d.origin_segment);
  // The insertion segment was left unset, so it must read back as no value, not as an empty path.
  EXPECT_FALSE(c.insertion_segment);
  EXPECT_EQ(c.wrap_objects, d.wrap_objects);
  EXPECT_EQ(c.muscle_model, d.muscle_model);
  // Reading a record clears the new state of a muscle.
  EXPECT_FALSE(muscle_copy->IsNew());

  VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
  wrap->SetKind(1);
  wrap->SetSegmentPath("$/1 1/LFemur");
  wrap->AddActiveRange({"$/1 1/LKneeAngles", 1, VRange(0.1, 1.2, U("rad"))});
  VRef<VDataWrapObject> wrap_copy = RoundTrip<VDataWrapObject>(*wrap);
  ASSERT_TRUE(wrap_copy);
  EXPECT_EQ(wrap_copy->GetKind(), 1);
  EXPECT_EQ(wrap_copy->GetSegmentPath(), wrap->GetSegmentPath());
  ASSERT_EQ(wrap_copy->GetActiveRanges().size(), 1u);
  EXPECT_EQ(wrap_copy->GetActiveRanges()[0].component, 1);
  EXPECT_DOUBLE_EQ(wrap_copy->GetActiveRanges()[0].range.GetMaximum(), 1.2);

  VRef<VDataMuscleModel> model = MakeRef<VDataMuscleModel>();
  // The points (0, 1) and (0, 5) share the abscissa 0, so four points go in and three are expected
  // in the copy. Only the copy is examined, so the test does not tell whether setting or reading
  // drops the point.
  model->SetCurve(2, {{-1.0, 0.0}, {0.0, 1.0}, {0.0, 5.0}, {1.0, 1.8}});
  VRef<VDataMuscleModel> model_copy = RoundTrip<VDataMuscleModel>(*model);
  ASSERT_TRUE(model_copy);
  EXPECT_EQ(model_copy->GetKind(), "DISC");
  // A repeated abscissa keeps its first point.
  EXPECT_EQ(model_copy->GetCurves()[2],
            (VDataMuscleModel::Curve{{-1.0, 0.0}, {0.0, 1.0}, {1.0, 1.8}}));
}

// The measurement is first checked in the current layout, then in the one of build 160, whose
// bytes are put together by hand because the class's own Write no longer produces them.
TEST_F(SubjectModelTest, SubjectMeasurement_OfBuild160HoldsItsSingleValueFirst) {
  VRef<VDataSubjectMeasurement> current = MakeRef<VDataSubjectMeasurement>(VDouble(0.85, U("m")));
  current->SetName("Leg Length");
  VRef<VDataSubjectMeasurement> copy = RoundTrip<VDataSubjectMeasurement>(*current);
  ASSERT_TRUE(copy);
  EXPECT_DOUBLE_EQ(copy->GetValueAt(0).AsDouble(), 0.85);

  // Build 160: the single-value record, then the version byte.
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    stream.WriteString("VDataSubjectMeasurement");
    // The qualified call bypasses virtual dispatch and writes just the base class's part; a plain
    // Write would put the current layout here.
    current->VDataSingleValue::Write(stream);
    stream.WriteByte(1);
    // The sentinel directly follows the record, so a reader that takes a byte too many or too few
    // does not meet it in its place.
    stream.WriteUInt(recordtest::kSentinel);
    stream.Flush();
  }
  // The same reader serves both layouts and the build number decides between them, so the bytes
  // have to be marked as build 160.
  VRef<VDataSubjectMeasurement> old = DynamicRefCast<VDataSubjectMeasurement>(
      recordtest::ReadWithClassName(recordtest::WithBuild(out.str(), 160)));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->GetDisplayName(), "Leg Length");
  EXPECT_DOUBLE_EQ(old->GetValueAt(0).AsDouble(), 0.85);
}

}  // namespace

namespace {

// A subject's model as a report holds it: the folder reader makes every folder and data object
// by class name and each reads its own record.
TEST_F(SubjectModelTest, ModelTree_ReadsBackThroughTheFolderReader) {
  VRef<VTreeNode> subject = MakeRef<VTreeNode>("Jane", element_type::kSubjectData);
  VRef<VTreeNode> skeleton = MakeRef<VTreeNode>("Skeleton", element_type::kSkeleton);
  subject->AddChild(skeleton.get(), false);
  VRef<VDataCharacter> character = MakeRef<VDataCharacter>();
  character->SetSkeletonName("Lower body");
  skeleton->AddData(character.get());
  VRef<VTreeNodeSegment> pelvis = MakeRef<VTreeNodeSegment>();
  pelvis->SetName("Pelvis");
  VRef<VTreeNodeSegment> femur = MakeRef<VTreeNodeSegment>();
  femur->SetName("LFemur");
  skeleton->AddChild(pelvis.get(), false);
  pelvis->AddChild(femur.get(), false);
  VRef<VDataMarker> marker = MakeRef<VDataMarker>();
  marker->SetName("LKNE");
  femur->AddData(marker.get());
  VRef<VDataParameter> parameter = MakeRef<VDataParameter>(VDouble(0.9, U("m")), VDouble());
  parameter->SetName("LegLength");
  subject->AddData(parameter.get());

  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    // The subject is written without a class name in front, so the reading side makes the root
    // VTreeNode itself and calls Read on it. Only what lies below the root is made by name.
    subject->Write(stream);
    stream.Flush();
  }
  std::istringstream in(out.str());
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VRef<VTreeNode> copy = MakeRef<VTreeNode>();
  copy->Read(stream);

  VTreeNode* skeleton_copy = copy->FindNodeOfType(element_type::kSkeleton);
  ASSERT_TRUE(skeleton_copy);
  auto* character_copy = dynamic_cast<VDataCharacter*>(skeleton_copy->GetData(0));
  ASSERT_TRUE(character_copy);
  EXPECT_EQ(character_copy->GetSkeletonName(), "Lower body");
  // LFemur lies three levels below the copied root, under Skeleton and Pelvis, so the search has
  // to descend. The cast shows that the folder came back as a segment folder and not as a plain
  // node.
  auto* femur_copy = dynamic_cast<VTreeNodeSegment*>(copy->FindNode("LFemur", true));
  ASSERT_TRUE(femur_copy);
  EXPECT_EQ(femur_copy->GetParent()->GetDisplayName(), "Pelvis");
  EXPECT_TRUE(dynamic_cast<VDataMarker*>(femur_copy->FindData("LKNE", false, false)));
  // The original folder was never asked for its segment, so this shows that the copy provides one,
  // whether read or made on request.
  EXPECT_TRUE(dynamic_cast<VDataSegment*>(femur_copy->GetSegmentData()));
  EXPECT_TRUE(dynamic_cast<VDataParameter*>(copy->FindData("LegLength", false, false)));
}

}  // namespace

namespace {

TEST_F(SubjectModelTest, ContextMenus_ShowTheModelAndPlaceSegments) {
  using namespace plat::menu;
  VRef<VDataCharacter> character = MakeRef<VDataCharacter>();
  Menu skeleton;
  character->BuildContextMenu(skeleton);
  EXPECT_EQ(skeleton.text(32790, kByCommand), "Show Objects");
  // The default is compared with a command id, not with a position in the menu.
  EXPECT_EQ(skeleton.default_item(false, kDefaultUseDisabled), 32790u);

  VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>();
  // Called for its effect alone: the folder has its segment before the menu is built.
  folder->GetSegmentData();
  Menu segment;
  folder->BuildContextMenu(segment);
  EXPECT_EQ(segment.text(32790, kByCommand), "Show Object");
  EXPECT_EQ(segment.text(33330, kByCommand), "Set As Root Segment");
  EXPECT_EQ(segment.text(33331, kByCommand), "Set Parent Segment");
  EXPECT_EQ(segment.default_item(false, kDefaultUseDisabled), 32790u);

  VRef<VDataTimeMKRDisplaySet> set = MakeRef<VDataTimeMKRDisplaySet>();
  Menu sets;
  set->BuildContextMenu(sets);
  EXPECT_EQ(sets.text(32790, kByCommand), "Show Objects");
  EXPECT_TRUE(sets.state(32790, kByCommand) & kGrayed) << "no open report";
}

}  // namespace

namespace {

// A damaged count meets the end of the file instead of sizing a list to it.
TEST_F(SubjectModelTest, DamagedCounts_EndAtTheFilesEnd) {
  // The lambdas capture nothing, so they convert to plain function pointers, and the lists they
  // read are discarded because only the exception matters.
  const struct {
    const char* what;
    void (*read)(VObjectStreamer&);
  } cases[] = {
      {"vector", [](VObjectStreamer& s) { model_records::ReadDoubles(s); }},
      {"strings", [](VObjectStreamer& s) { model_records::ReadStrings(s); }},
      {"bits", [](VObjectStreamer& s) { model_records::ReadBits(s); }},
      {"matrix", [](VObjectStreamer& s) { model_records::ReadMatrix(s); }},
  };
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    // Read as a count, the first number is 4294967280, which for doubles would mean about 34 GB,
    // while only one more integer and one double follow.
    stream.WriteUInt(0xFFFFFFF0u).WriteUInt(0xFFFFu).WriteDouble(2.0);
    stream.Flush();
  }
  for (const auto& c : cases) {
    // Every case gets a fresh stream, since the one before has run into the end of its data.
    std::istringstream in(out.str());
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    // Another exception, such as a failed allocation from sizing the list first, also fails the
    // case. EXPECT lets the remaining cases run.
    EXPECT_THROW(c.read(stream), VStreamError) << c.what;
  }
}

}  // namespace
