// Segment folders: the segment and joint data they make and own, paths that reach those two
// although they are not in the data array, the names of the segments around and below one, the
// forwarding of visuals, references and observer checks, and the record's version check.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataClassFactory.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"

namespace {

// A stand-in for the subject model's and live streaming's parts: answers to the class name it
// was made for and records the visuals asked of it.
class PartData : public VDataSingleValue {
 public:
  explicit PartData(std::string class_name) : class_name_(std::move(class_name)) {}

  std::string GetClassName() const override { return class_name_; }
  VRef<VDataBarElement> CreateInstance() const override {
    VRef<PartData> copy = MakeRef<PartData>(class_name_);
    copy->SetName(GetDisplayName());
    return copy;
  }
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override {
    visual_requests.push_back({view_kind, parent});
    return made_visual;
  }
  bool ResolveReferences() override {
    ++resolve_calls;
    return resolves;
  }

  std::vector<std::pair<uint32_t, VVisual*>> visual_requests;
  VVisual* made_visual = nullptr;
  bool resolves = true;
  int resolve_calls = 0;

 private:
  std::string class_name_;
};

class PartFactory : public VDataClassFactory {
 public:
  VRef<VData> CreateData(const std::string& class_name) const override {
    if (class_name == "VDataSegment" || class_name == "VDataRealTimeSegment" ||
        class_name == "VDataJoint")
      return MakeRef<PartData>(class_name);
    return nullptr;
  }
};

class SegmentNodeTest : public valuetest::ValueTest {
 protected:
  static VRef<VTreeNodeSegment> Segment(const std::string& name) {
    VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>();
    folder->SetName(name);
    return folder;
  }
  static PartData* Part(VData* data) { return dynamic_cast<PartData*>(data); }

  PartFactory factory_;
  ScopedDataClassFactory scope_{factory_};
};

TEST_F(SegmentNodeTest, Constructor_OwnsANewSegmentOfItsKindAndAJoint) {
  const struct {
    bool real_time;
    const char* segment_class;
  } cases[] = {{false, "VDataSegment"}, {true, "VDataRealTimeSegment"}};
  for (const auto& c : cases) {
    VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>(c.real_time);
    EXPECT_EQ(folder->GetElementType(), element_type::kSegment);
    EXPECT_EQ(folder->GetDisplayName(), "");
    VRef<VData> segment(folder->GetSegmentData());
    VRef<VData> joint(folder->GetJointData());
    ASSERT_TRUE(segment && joint);
    EXPECT_EQ(segment->GetClassName(), c.segment_class);
    EXPECT_EQ(joint->GetClassName(), "VDataJoint");
    EXPECT_EQ(segment->GetOwner(0), folder.get());
    EXPECT_EQ(joint->GetOwner(0), folder.get());
    // Neither stands in the data array.
    EXPECT_EQ(folder->GetDataCount(), 0);

    // The copy owns parts of its own, of the same classes, and is as live as its source.
    VRef<VTreeNodeSegment> copy = DynamicRefCast<VTreeNodeSegment>(folder->Duplicate(false));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->IsRealTime(), c.real_time);
    EXPECT_NE(copy->GetSegmentData(), segment.get());
    EXPECT_EQ(copy->GetSegmentData()->GetClassName(), c.segment_class);
    EXPECT_EQ(copy->GetJointData()->GetOwner(0), copy.get());

    // The folder lets go of both when it goes.
    folder = nullptr;
    EXPECT_EQ(segment->GetOwnerCount(), 0);
    EXPECT_EQ(joint->GetOwnerCount(), 0);
  }
}

TEST_F(SegmentNodeTest, Paths_ReachTheSegmentAndTheJointAfterTheFoldersData) {
  VRef<VTreeNodeSegment> thigh = Segment("Thigh");
  thigh->GetSegmentData()->SetName("Femur");
  thigh->GetJointData()->SetName("Hip");
  VRef<VTreeNodeSegment> shank = Segment("Shank");
  shank->GetJointData()->SetName("Knee");
  thigh->AddChild(shank.get(), false);
  VRef<VDataSingleValue> marker = MakeRef<VDataSingleValue>();
  marker->SetName("LKNE");
  thigh->AddData(marker.get());

  const struct {
    const char* path;
    VDataBarElement* expected;
  } cases[] = {
      {"Thigh/Hip", thigh->GetJointData()},
      {"Thigh/Femur", thigh->GetSegmentData()},
      {"Thigh/LKNE", marker.get()},
      {"Thigh/", thigh.get()},
      {"Thigh/Shank/", shank.get()},
      {"Thigh/Shank/Knee", shank->GetJointData()},
      {"Thigh/Ankle", nullptr},
      {"Shank/Knee", nullptr},
      {"Thigh", nullptr},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(thigh->MatchesPath(path, false), c.expected) << c.path;
  }

  // A data object of the folder named like the joint is found first.
  VRef<VDataSingleValue> namesake = MakeRef<VDataSingleValue>();
  namesake->SetName("Hip");
  thigh->AddData(namesake.get());
  std::string path = "Thigh/Hip";
  EXPECT_EQ(thigh->MatchesPath(path, false), namesake.get());
}

// Trial { Pelvis { LFemur { LTibia }, RFemur { RTibia } }, Trunk folder { Thorax } }, beside
// another trial with its own Head segment.
class SegmentNamesTest : public SegmentNodeTest {
 protected:
  void SetUp() override {
    SegmentNodeTest::SetUp();
    root_ = MakeRef<VTreeNode>();
    trial_ = MakeRef<VTreeNode>("Walk", element_type::kFile);
    VRef<VTreeNode> other_trial = MakeRef<VTreeNode>("Run", element_type::kFile);
    root_->AddChild(trial_.get(), false);
    root_->AddChild(other_trial.get(), false);
    other_trial->AddChild(Segment("Head").get(), false);

    pelvis_ = Segment("Pelvis");
    trial_->AddChild(pelvis_.get(), false);
    l_femur_ = Segment("LFemur");
    pelvis_->AddChild(l_femur_.get(), false);
    l_femur_->AddChild(Segment("LTibia").get(), false);
    VRef<VTreeNodeSegment> r_femur = Segment("RFemur");
    pelvis_->AddChild(r_femur.get(), false);
    r_femur->AddChild(Segment("RTibia").get(), false);
    VRef<VTreeNode> trunk = MakeRef<VTreeNode>("Trunk", element_type::kSegments);
    trial_->AddChild(trunk.get(), false);
    trunk->AddChild(Segment("Thorax").get(), false);
  }

  VRef<VTreeNode> root_;
  VRef<VTreeNode> trial_;
  VRef<VTreeNodeSegment> pelvis_;
  VRef<VTreeNodeSegment> l_femur_;
};

TEST_F(SegmentNamesTest, Surrounding_ClimbsToTheTrialAndSkipsTheFoldersOwnBranch) {
  using Names = std::set<std::string>;
  Names names = {"left over"};
  l_femur_->CollectSurroundingSegmentNames(names);
  EXPECT_EQ(names, (Names{"Pelvis", "RFemur", "RTibia", "Thorax"}));

  // Directly below the trial: only the trial's other branches, never the folder's own children.
  pelvis_->CollectSurroundingSegmentNames(names);
  EXPECT_EQ(names, (Names{"Thorax"}));
}

TEST_F(SegmentNamesTest, Below_NamesEverySegmentUnderTheFolder) {
  using Names = std::set<std::string>;
  Names names = {"left over"};
  pelvis_->CollectSegmentNamesBelow(names);
  EXPECT_EQ(names, (Names{"LFemur", "LTibia", "RFemur", "RTibia"}));
  dynamic_cast<VTreeNodeSegment*>(l_femur_->GetChild(0))->CollectSegmentNamesBelow(names);
  EXPECT_TRUE(names.empty());
}

TEST_F(SegmentNodeTest, VisualsReferencesAndObservers_AskBothPartsInTurn) {
  VRef<VTreeNodeSegment> folder = Segment("Thigh");
  PartData* segment = Part(folder->GetSegmentData());
  PartData* joint = Part(folder->GetJointData());
  ASSERT_TRUE(segment && joint);

  // Both are asked for a visual of the same kind under the same parent.
  auto* parent = reinterpret_cast<VVisual*>(0x1000);
  auto* joint_visual = reinterpret_cast<VVisual*>(0x2000);
  joint->made_visual = joint_visual;
  EXPECT_EQ(folder->CreateVisual(2, parent), joint_visual);
  ASSERT_EQ(segment->visual_requests.size(), 1u);
  EXPECT_EQ(segment->visual_requests[0], std::make_pair(2u, parent));
  EXPECT_EQ(joint->visual_requests.size(), 1u);

  // References resolve segment first and stop at the first failure.
  segment->resolves = false;
  EXPECT_FALSE(folder->ResolveReferences());
  EXPECT_EQ(joint->resolve_calls, 0);
  segment->resolves = true;
  EXPECT_TRUE(folder->ResolveReferences());
  EXPECT_EQ(joint->resolve_calls, 1);

  // A view that watches the joint keeps the folder from counting as unobserved.
  EXPECT_TRUE(folder->HasNoObservers());
  struct View : VObservationNode {
  } view;
  view.Observe(joint);
  EXPECT_FALSE(folder->HasNoObservers());
  view.StopObserving(joint);
  view.DependOn(segment);
  EXPECT_FALSE(folder->HasNoDependents());
  view.StopDependingOn(segment);
}

TEST_F(SegmentNodeTest, ContextMenu_ShowsObjectsWhenTheSelectionAlreadyOffersIt) {
  using namespace plat::menu;
  VRef<VTreeNodeSegment> folder = Segment("Thigh");
  Menu menu;
  menu.append(kString, VData::kCommandShowObject, "Show Object");
  folder->BuildContextMenu(menu);
  EXPECT_EQ(menu.text(VData::kCommandShowObject, kByCommand), "Show Objects");
  int shows = 0;
  for (int i = 0; i < menu.count(); ++i) shows += menu.item_id(i) == VData::kCommandShowObject;
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(menu.text(VTreeNodeSegment::kCommandSetAsRoot, kByCommand), "Set As Root Segment");
}

TEST_F(SegmentNodeTest, Read_RefusesAnotherRecordVersion) {
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    stream.WriteByte(2);
    stream.Flush();
  }
  VRef<VTreeNodeSegment> folder = Segment("Thigh");
  std::istringstream in(out.str());
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  try {
    folder->Read(stream);
    ADD_FAILURE() << "read a version 2 segment folder";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetStringId(), 52401u);
    EXPECT_NE(std::string(error.what()).find("Unknown version number 2 found!"), std::string::npos)
        << error.what();
  }
}

}  // namespace
