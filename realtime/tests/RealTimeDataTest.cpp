/*
 * Checks the live data classes on their own, without a stream client: what a record gives back
 * after a write and a read, how numbered components turn into a value and its presence, which
 * visual each class makes in a graph or a workspace, and when a context menu offers to show the
 * object. The tests share one fixture, whose data source holds the folders and markers a test
 * adds. Tests that look data up or ask for an open report install a LookupServices over that same
 * source, so a path read from a record resolves to the very objects in the test's tree.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/tests/VisualGroupDouble.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "realtime/RealTimeClasses.h"
#include "realtime/VDataRealTimeJoint.h"
#include "realtime/VDataRealTimeSegment.h"
#include "realtime/VDataRealTimeStick.h"
#include "realtime/VDataRealTimeTime.h"
#include "realtime/tests/PaneDouble.h"
#include "scene3d/VVisualS3dKinds.h"
#include "subjectmodel/SubjectModelClasses.h"
#include "units/VUnitManager.h"

namespace {

// Registration comes after the base set-up and is undone before the base tear-down. Each test
// starts with an empty tree and freshly registered classes.
class RealTimeDataTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    RegisterSubjectModelDataClasses();
    RegisterRealTimeDataClasses();
    InstallDrawingTraceMakers();
    source_.SetRootName("RT");
  }
  void TearDown() override {
    // The tree is emptied by hand because source_ is a member and outlives TearDown: its nodes
    // would otherwise be destroyed only after the registry had been released.
    source_.GetRoot()->DeleteContents();
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  // A live marker named so in a folder of the type under the root.
  VDataRealTimeMarker* AddMarker(VTreeNode* folder, const std::string& name) {
    // The folder's reference keeps the marker alive once this local one ends. The plain pointer
    // returned is therefore good only while the marker stays in the folder or something else
    // refers to it.
    VRef<VDataRealTimeMarker> marker = MakeRef<VDataRealTimeMarker>();
    marker->SetName(name);
    folder->AddElement(marker.get());
    return marker.get();
  }
  VTreeNode* AddFolder(VTreeNode* parent, uint32_t type, const std::string& name) {
    VRef<VTreeNode> folder = MakeRef<VTreeNode>(name, type);
    parent->AddChild(folder.get(), true);
    return folder.get();
  }

  VDataSource source_;
};

// The application's data lookup over the test's tree, and an open report when asked.
class LookupServices : public VDataModelServices {
 public:
  // Keeps a reference and no copy, so the source must outlive the services, and markers added or
  // removed later are seen by the next lookup.
  explicit LookupServices(VDataSource& source) : source_(source) {}
  VDataBarElement* FindApplicationData(const std::string& path) override {
    return source_.FindData(path);
  }
  // A null source is how "no report is open" is expressed; the context menu test switches between
  // the two answers through report_open.
  VDataSource* GetActiveDataSource() const override { return report_open ? &source_ : nullptr; }
  bool report_open = false;

 private:
  VDataSource& source_;
};

// A reading stream that keeps the messages it collects.
class MessageStream : public VObjectStreamerIOStream {
 public:
  explicit MessageStream(std::istream& in)
      : VObjectStreamerIOStream(in, nullptr, nullptr, "", 0, 1) {}
  // The base class handles the message first, so the read goes on as it would without this class;
  // the copy is only for the test to inspect.
  void AddMessage(const std::string& text) override {
    VObjectStreamerIOStream::AddMessage(text);
    messages.push_back(text);
  }
  std::vector<std::string> messages;
};

// A stick's record through a stream: the copy's ends and the messages of the read.
VRef<VDataRealTimeStick> ReadStick(const std::string& file, std::vector<std::string>& messages) {
  std::istringstream in(file);
  MessageStream stream(in);
  std::string class_name;
  // The text begins with the class name that WriteWithClassName put there. It has to be taken off
  // first, or Read would take it for the stick's first field.
  stream.ReadString(class_name);
  VRef<VDataRealTimeStick> copy = MakeRef<VDataRealTimeStick>();
  copy->Read(stream);
  // Assigning replaces what the caller's vector held, so a second read with the same vector does
  // not count the messages of the first.
  messages = stream.messages;
  return copy;
}

// Each live class is made back as itself, so that its own reader takes what it wrote: a stick
// read as a marker, or a segment or time read as a single value, would read the wrong fields.
TEST_F(RealTimeDataTest, EveryLiveClassReadsBackAsItself) {
  VRef<VDataRealTimeMarker> marker = MakeRef<VDataRealTimeMarker>();
  marker->SetName("LASI");
  // Components 0, 1 and 2 are x, y and z. No divisor is set, so the 200 given to component 1 comes
  // back as y = 200.
  marker->SetComponent(100, 0);
  marker->SetComponent(200, 1);
  marker->SetComponent(300, 2);
  VRef<VDataRealTimeMarker> marker_copy = recordtest::RoundTrip<VDataRealTimeMarker>(*marker);
  ASSERT_TRUE(marker_copy);
  EXPECT_EQ(marker_copy->GetClassName(), "VDataRealTimeMarker");
  EXPECT_DOUBLE_EQ(marker_copy->GetValueAt(0).AsVVector().y, 200);

  VRef<VDataRealTimeStick> stick = MakeRef<VDataRealTimeStick>();
  stick->SetColour(0x00FF00FF);
  VRef<VDataRealTimeStick> stick_copy = recordtest::RoundTrip<VDataRealTimeStick>(*stick);
  ASSERT_TRUE(stick_copy);
  EXPECT_EQ(stick_copy->GetColour(), 0x00FF00FFu);
  // No ends were set before the write, so the copy must come back with none.
  EXPECT_FALSE(stick_copy->GetEndA());

  VRef<VDataRealTimeSegment> segment = MakeRef<VDataRealTimeSegment>();
  segment->SetName("Pelvis");
  // The divisor belongs to one component: 1500 in component 0 is kept as 1500 / 1000 = 1.5, while
  // the 0.5 in component 5, which has no divisor, stays as it is. Components 0 to 2 fill the value
  // and 3 to 5 the deviation, so component 5 is the deviation's z.
  segment->SetScale(0, 1000);
  segment->SetComponent(1500, 0);
  segment->SetComponent(0.5, 5);
  VRef<VDataRealTimeSegment> segment_copy = recordtest::RoundTrip<VDataRealTimeSegment>(*segment);
  ASSERT_TRUE(segment_copy);
  EXPECT_EQ(segment_copy->GetDisplayName(), "Pelvis");
  EXPECT_DOUBLE_EQ(segment_copy->GetValueAt(0).AsVVector().x, 1.5);
  EXPECT_DOUBLE_EQ(segment_copy->GetDeviationAt(0).AsVVector().z, 0.5);

  VRef<VDataRealTimeJoint> joint = MakeRef<VDataRealTimeJoint>();
  joint->SetName("Knee");
  // The split is the same as for a segment: component 1 is the value's y and component 3 the
  // deviation's x.
  joint->SetComponent(0.25, 1);
  joint->SetComponent(-0.5, 3);
  VRef<VDataRealTimeJoint> joint_copy = recordtest::RoundTrip<VDataRealTimeJoint>(*joint);
  ASSERT_TRUE(joint_copy);
  EXPECT_EQ(joint_copy->GetClassName(), "VDataRealTimeJoint");
  // The type was never set, and the round trip must not invent one.
  EXPECT_EQ(joint_copy->GetType(), VKinematicJoint::kUntyped);
  EXPECT_DOUBLE_EQ(joint_copy->GetValueAt(0).AsVVector().y, 0.25);
  EXPECT_DOUBLE_EQ(joint_copy->GetDeviationAt(0).AsVVector().x, -0.5);

  VRef<VDataRealTimeTime> time = MakeRef<VDataRealTimeTime>();
  EXPECT_TRUE(recordtest::RoundTrip<VDataRealTimeTime>(*time));
}

TEST_F(RealTimeDataTest, Components_SetPresenceAndIgnoreOtherIndices) {
  VRef<VDataRealTimeMarker> marker = MakeRef<VDataRealTimeMarker>();
  for (uint8_t i = 0; i < 3; ++i) marker->SetComponent(0, i);
  EXPECT_FALSE(marker->GetValueAt(0).IsSet());  // a zero vector has no value
  // Component 3 is a marker's missing flag rather than a coordinate: 0 makes even an all-zero
  // position count as set, and 1 makes it unset again.
  marker->SetComponent(0.0, 3);
  EXPECT_TRUE(marker->GetValueAt(0).IsSet());
  marker->SetComponent(1.0, 3);
  EXPECT_FALSE(marker->GetValueAt(0).IsSet());
  // Index 4 is past a marker's last component, so the 9 must not end up in the position.
  marker->SetComponent(9, 4);
  EXPECT_DOUBLE_EQ(marker->GetValueAt(0).AsVVector().x, 0);

  VRef<VDataRealTimeSegment> segment = MakeRef<VDataRealTimeSegment>();
  // A segment has six components, 0 to 5, so 6 is the first index that is ignored.
  segment->SetComponent(7, 6);
  EXPECT_DOUBLE_EQ(segment->GetValueAt(0).AsVVector().x, 0);
  EXPECT_EQ(segment->GetSubKind(), 1);

  VRef<VDataRealTimeTime> time = MakeRef<VDataRealTimeTime>();
  time->SetScale(5, 100);  // any component names the time's one divisor
  // The published time is the whole part of the raw number, 123, and takes no notice of the
  // divisor; the object's own value keeps the fraction and is divided: 123.9 / 100 = 1.239.
  time->SetComponent(123.9, 0);
  EXPECT_EQ(VDataRealTimeTime::GetLatestTime(), 123);
  EXPECT_DOUBLE_EQ(time->GetValueAt(0).AsDouble(), 1.239);
  // A server's frame numbers run on past the signed range: the published time still moves on by
  // one a frame, so the live traces keep sweeping.
  time->SetComponent(2147483647.0, 0);
  for (double number : {2147483648.0, 2147483649.0, 4294967295.0}) {
    // Both readings are compared as unsigned numbers, so the step from 2147483647 to 2147483648
    // counts as 1 although the sign bit changes. The last number leaps from 2147483649 to
    // 4294967295, a difference of 2147483646.
    const auto before = static_cast<uint32_t>(VDataRealTimeTime::GetLatestTime());
    time->SetComponent(number, 0);
    const auto after = static_cast<uint32_t>(VDataRealTimeTime::GetLatestTime());
    EXPECT_EQ(after - before, number == 4294967295.0 ? 2147483646u : 1u) << number;
  }
}

using rttest::PaneDouble;

TEST_F(RealTimeDataTest, GraphKind_LiveDataScrollsAndTheTimeIsAValue) {
  PaneDouble* pane = PaneDouble::Make();
  VRef<VDataRealTimeMarker> marker = MakeRef<VDataRealTimeMarker>();
  VRef<VDataRealTimeStick> stick = MakeRef<VDataRealTimeStick>();
  VRef<VDataRealTimeTime> time = MakeRef<VDataRealTimeTime>();
  EXPECT_TRUE(dynamic_cast<VVisualRTTrace*>(marker->CreateVisual(VData::kViewGraph, pane)));
  EXPECT_EQ(stick->CreateVisual(VData::kViewGraph, pane), nullptr);
  EXPECT_TRUE(dynamic_cast<VVisualGraphTrace*>(time->CreateVisual(VData::kViewGraph, pane)));
  // CreateVisual puts what it makes into the pane itself: the marker's trace and the time's trace
  // are there, and the stick added nothing.
  EXPECT_EQ(pane->GetChildCount(), 2);
  pane->Release();
  // Releasing the pane ends its visuals, and an ended visual must stop observing its data. A count
  // above 0 would leave the marker notifying an object that is gone.
  EXPECT_EQ(marker->GetObserverCount(), 0u);
}

TEST_F(RealTimeDataTest, StickEnds_FoundAgainByPathOrLeftEmptyWithAMessage) {
  LookupServices services(source_);
  ScopedDataModelServices scope(services);
  VTreeNode* trajectories =
      AddFolder(source_.GetRoot(), element_type::kTrajectories, "Trajectories");
  VDataRealTimeMarker* a = AddMarker(trajectories, "LASI");
  VDataRealTimeMarker* b = AddMarker(trajectories, "RASI");
  VRef<VDataRealTimeStick> stick = MakeRef<VDataRealTimeStick>();
  // The record refers to its ends by path, which works only because both markers already stand in
  // the tree when the stick is written.
  stick->SetEnds(a, b);
  stick->SetColour(255);
  const std::string file = recordtest::WriteWithClassName(*stick);

  std::vector<std::string> messages;
  VRef<VDataRealTimeStick> copy = ReadStick(file, messages);
  // The pointers are compared, not the names: the lookup must find the markers of the tree itself
  // and not make new ones.
  EXPECT_EQ(copy->GetEndA(), a);
  EXPECT_EQ(copy->GetEndB(), b);
  EXPECT_EQ(copy->GetColour(), 255u);
  EXPECT_TRUE(messages.empty());

  // Ends whose paths no longer name anything: both empty, one message each.
  trajectories->RemoveElement(a);
  trajectories->RemoveElement(b);
  // The same text is read again, so the different outcome comes from the changed tree alone.
  copy = ReadStick(file, messages);
  EXPECT_FALSE(copy->GetEndA());
  EXPECT_FALSE(copy->GetEndB());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("Could not find the node named \""), std::string::npos);
  // Each message quotes the path of its own end, so the two texts differ.
  EXPECT_NE(messages[0], messages[1]);
  // The stick keeps its ends alive while it refers to them: they are still whole.
  EXPECT_EQ(stick->GetEndA()->GetDisplayName(), "LASI");
}

TEST_F(RealTimeDataTest, WorkspaceKind_LengthsGetThreeDimensionalVisuals) {
  PaneDouble* workspace = PaneDouble::Make();
  // The subject folder matters for the segments further down: their display set is found by going
  // up to it and takes its name, "Pat".
  VTreeNode* subject = AddFolder(source_.GetRoot(), element_type::kSubjectData, "Pat");
  VTreeNode* trajectories = AddFolder(subject, element_type::kTrajectories, "Trajectories");
  VDataRealTimeMarker* a = AddMarker(trajectories, "LASI");
  VDataRealTimeMarker* b = AddMarker(trajectories, "RASI");

  // A marker: a group named after its folder's path, holding the 3-D marker.
  VVisual* group = a->CreateVisual(VData::kViewWorkspace, workspace);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetName(), trajectories->GetPath(false, 0));
  ASSERT_EQ(group->GetChildCount(), 1);
  EXPECT_EQ(dynamic_cast<VVisualS3dMarker*>(group->ChildAt(0))->GetData(), a);

  // A stick: both ends needed; its colour and style 2 (draw mode 0).
  VRef<VDataRealTimeStick> stick = MakeRef<VDataRealTimeStick>();
  stick->SetEnds(a, nullptr);
  // A stick with one end makes no group either; the child count of the workspace checked further
  // down would show one left behind.
  EXPECT_EQ(stick->CreateVisual(VData::kViewWorkspace, workspace), nullptr);
  stick->SetEnds(a, b);
  stick->SetColour(0x0000FF);
  trajectories->AddElement(stick.get());
  VVisual* stick_group = stick->CreateVisual(VData::kViewWorkspace, workspace);
  ASSERT_TRUE(stick_group);
  auto* line = dynamic_cast<VVisualS3dStick*>(stick_group->ChildAt(0));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetEndB(), b);
  EXPECT_EQ(line->GetColour(), 0x0000FFu);
  EXPECT_EQ(line->GetDrawMode(), 0);
  EXPECT_EQ(stick->CreateVisual(VData::kViewGraph, workspace), nullptr);

  // Segments join the display set of their subject, made once.
  VTreeNode* skeleton = AddFolder(subject, element_type::kSkeleton, "Skeleton");
  VRef<VTreeNodeSegment> pelvis = MakeRef<VTreeNodeSegment>(true);
  pelvis->SetName("Pelvis");
  skeleton->AddChild(pelvis.get(), true);
  VRef<VTreeNodeSegment> thigh = MakeRef<VTreeNodeSegment>(true);
  thigh->SetName("Thigh");
  pelvis->AddChild(thigh.get(), true);
  // The pelvis comes first and so makes the display set; the thigh, although its folder is nested
  // in the pelvis folder, joins that same set as a second child.
  ASSERT_TRUE(pelvis->GetSegmentData()->CreateVisual(VData::kViewWorkspace, workspace));
  VVisual* thigh_visual = thigh->GetSegmentData()->CreateVisual(VData::kViewWorkspace, workspace);
  ASSERT_TRUE(thigh_visual);
  EXPECT_EQ(thigh_visual->GetName(), "Thigh");
  // The three children are the marker's group, the stick's group and the display set, in the order
  // they were made, which is why the set is at index 2.
  ASSERT_EQ(workspace->GetChildCount(), 3);
  VVisual* display_set = workspace->ChildAt(2);
  EXPECT_TRUE(dynamic_cast<VVisualS3dDisplaySet*>(display_set));
  EXPECT_EQ(display_set->GetName(), "Pat");
  EXPECT_EQ(display_set->GetChildCount(), 2);

  // No subject above: nothing. A marker in another unit: nothing.
  VRef<VDataRealTimeSegment> loose = MakeRef<VDataRealTimeSegment>();
  EXPECT_EQ(loose->CreateVisual(VData::kViewWorkspace, workspace), nullptr);
  // The position now has the unit "s", which is no length, so it cannot be placed in space. The
  // group made earlier for this marker stays, so the count is still 3.
  a->SetValueAt(0, std::make_unique<VVector>(1.0, 1.0, 1.0, VUnitManager::Instance().FindUnit("s")),
                nullptr);
  EXPECT_EQ(a->CreateVisual(VData::kViewWorkspace, workspace), nullptr);
  EXPECT_EQ(workspace->GetChildCount(), 3);
  workspace->Release();
  // All visuals that observed the marker were in the workspace, so none may be left on it after
  // the release.
  EXPECT_EQ(a->GetObserverCount(), 0u);
}

TEST_F(RealTimeDataTest, ContextMenus_ShowObjectsOnlyWhileAReportIsOpen) {
  using namespace plat::menu;
  LookupServices services(source_);
  ScopedDataModelServices scope(services);
  VTreeNode* trajectories =
      AddFolder(source_.GetRoot(), element_type::kTrajectories, "Trajectories");
  VDataRealTimeMarker* marker = AddMarker(trajectories, "LASI");
  {
    Menu menu;
    marker->BuildContextMenu(menu);
    // A position of -1 means the menu has no such item.
    EXPECT_EQ(menu.position_of(VData::kCommandShowObject), -1);
  }
  services.report_open = true;
  {
    Menu menu;
    marker->BuildContextMenu(menu);
    // Each check uses a new Menu because BuildContextMenu adds to whatever menu it is given.
    EXPECT_GE(menu.position_of(VData::kCommandShowObject), 1);  // after the components
    EXPECT_EQ(menu.default_item(), VData::kCommandShowObject);
    EXPECT_EQ(menu.text(VData::kCommandShowObject, kByCommand), "Show Object");
  }
  {
    // An item already there is relabelled.
    Menu menu;
    // The item is put in beforehand under another text, so the result shows that the segment
    // changes the text of the item it finds. Its label is the plural, "Show Objects", where a lone
    // marker gives "Show Object".
    menu.append(kString, VData::kCommandShowObject, "Show");
    VRef<VDataRealTimeSegment> segment = MakeRef<VDataRealTimeSegment>();
    segment->BuildContextMenu(menu);
    EXPECT_EQ(menu.text(VData::kCommandShowObject, kByCommand), "Show Objects");
  }
  {
    // A stick with an empty end and the time offer nothing.
    Menu menu;
    VRef<VDataRealTimeStick> stick = MakeRef<VDataRealTimeStick>();
    // The report is still open here, so the missing item is due to the empty end and not to the
    // services.
    stick->SetEnds(marker, nullptr);
    stick->BuildContextMenu(menu);
    MakeRef<VDataRealTimeTime>()->BuildContextMenu(menu);
    EXPECT_EQ(menu.position_of(VData::kCommandShowObject), -1);
  }
}

}  // namespace
