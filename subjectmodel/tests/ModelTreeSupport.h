/*
 * Tests derive from ModelTreeTest, whose SetUp builds the tree and installs an ActiveReport before
 * each test and whose TearDown takes both away again. The helpers hand out plain pointers to
 * objects that the tree keeps alive, so these pointers must not be used after TearDown or once
 * their folder is gone.
 */
#pragma once
// A subject's model in a report's tree for the model tests: a data source whose root holds a
// trial with a subject, the subject's trajectories and its Skeleton folder, installed as the
// active report so that stored paths resolve; helpers to add trajectories and segment folders.

#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/tests/SubjectModelTestSupport.h"

namespace model_tree {

// Stands in for the program's services: it answers with the one data source it was given and
// records update requests instead of acting on them. It keeps a reference, so the source must
// exist whenever it is asked.
class ActiveReport : public VDataModelServices {
 public:
  explicit ActiveReport(VDataSource& source) : source_(source) {}
  VDataSource* GetActiveDataSource() const override { return &source_; }
  void UpdateDataBarSource(VDataSource&, VTreeNode* folder, bool) override {
    announced.push_back(folder);
  }
  // Folders in the order they were announced, repeats included. The pointers do not own their
  // folders, and the list starts empty for each test because SetUp makes a new ActiveReport.
  std::vector<VTreeNode*> announced;

 private:
  VDataSource& source_;
};

class ModelTreeTest : public SubjectModelTest {
 protected:
  void SetUp() override {
    SubjectModelTest::SetUp();
    source_ = std::make_unique<VDataSource>();
    source_->SetRootName("Report");
    services_ = std::make_unique<ActiveReport>(*source_);
    // Installed before the tree grows, so updates requested while the nodes are added are recorded
    // as well.
    VDataModelServices::Install(services_.get());
    trial_ = MakeRef<VTreeNode>("Walk01", element_type::kFile);
    source_->GetRoot()->AddChild(trial_.get(), true);
    subject_ = MakeRef<VTreeNode>("Jane", element_type::kSubjectData);
    trial_->AddChild(subject_.get(), true);
    trajectories_ = MakeRef<VTreeNode>(element_type::kTrajectories);
    subject_->AddChild(trajectories_.get(), true);
    skeleton_ = MakeRef<VTreeNode>(element_type::kSkeleton);
    subject_->AddChild(skeleton_.get(), true);
    character_ = MakeRef<VDataCharacter>();
    character_->SetName("Model");
    skeleton_->AddData(character_.get());
  }
  void TearDown() override {
    trial_ = nullptr;
    subject_ = nullptr;
    trajectories_ = nullptr;
    skeleton_ = nullptr;
    character_ = nullptr;
    source_.reset();
    // Uninstalled before the object is destroyed, so the installed pointer never refers to a
    // deleted ActiveReport.
    VDataModelServices::Install(nullptr);
    services_.reset();
    SubjectModelTest::TearDown();
  }

  // A trajectory of the points (one per frame, metres) added to the folder.
  VDataTimeVectors* AddTrajectory(VTreeNode& folder, const std::string& name,
                                  const std::vector<C3Vector>& points) {
    VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
    series->SetName(name);
    // Frames count from 0, so three points fill frames 0, 1 and 2; an empty list leaves a series
    // without values.
    for (size_t i = 0; i < points.size(); ++i)
      series->SetValueAt(static_cast<int32_t>(i), std::make_unique<VVector>(points[i], U("m")),
                         nullptr);
    folder.AddData(series.get());
    // The local reference ends here, and the one held by the folder keeps the series alive for the
    // caller.
    return series.get();
  }

  // A segment folder named after the segment, added to the parent.
  VTreeNodeSegment* AddSegmentFolder(VTreeNode& parent, const std::string& name) {
    VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>();
    folder->SetName(name);
    parent.AddChild(folder.get(), true);
    SegmentOf(*folder)->SetName(name);
    return folder.get();
  }

  // Null if the folder's segment data is absent or of another class.
  static VDataSegment* SegmentOf(VTreeNodeSegment& folder) {
    return dynamic_cast<VDataSegment*>(folder.GetSegmentData());
  }
  static VDataJoint* JointOf(VTreeNodeSegment& folder) {
    return dynamic_cast<VDataJoint*>(folder.GetJointData());
  }

  // Adds a marker at a position in metres, given as a mean without a variance; the folder keeps
  // the marker alive.
  VDataMarker* AddModelMarker(VTreeNode& folder, const std::string& name,
                              const C3Vector& position) {
    VRef<VDataMarker> marker = MakeRef<VDataMarker>();
    marker->SetName(name);
    marker->SetPosition(VVectorGaussian(VVector(position, U("m"))), false);
    folder.AddData(marker.get());
    return marker.get();
  }

  std::unique_ptr<VDataSource> source_;
  std::unique_ptr<ActiveReport> services_;
  // Shared references to nodes that the tree holds too; TearDown drops them before it destroys the
  // source.
  VRef<VTreeNode> trial_;
  VRef<VTreeNode> subject_;
  VRef<VTreeNode> trajectories_;
  VRef<VTreeNode> skeleton_;
  VRef<VDataCharacter> character_;
};

}  // namespace model_tree
