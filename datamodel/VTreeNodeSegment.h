#pragma once
// The folder of one body segment of a subject's kinematic model (element type 48). Besides its
// children and data it owns two data objects that are not in its data array: the segment's data
// (a model segment, or a live segment for real-time data) and the data of the joint that links
// it to the parent segment's folder. Segment folders nest like the skeleton.
//
// The segment and joint classes belong to the subject model and to live streaming, which sit
// above the data model: the folder makes them by class name through the data-class registry
// ("VDataSegment" or, for live data, "VDataRealTimeSegment", and "VDataJoint") when it is built
// and again whenever it needs one it still lacks, unless they were handed in.
//
// Record (version 1): version byte, the folder record, the segment data's record, the joint
// data's record (each without class name).
//
// User-interface thread only.

#include <set>
#include <string>

#include "datamodel/VTreeNode.h"

class VTreeNodeSegment : public VTreeNode {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;
  static constexpr uint32_t kCommandSetAsRoot = 33330;
  static constexpr uint32_t kCommandSetParent = 33331;

  // An unnamed segment folder owning a new segment (a live one with real_time) and a new joint.
  explicit VTreeNodeSegment(bool real_time = false);
  // A folder around given segment and joint data (live data hands in its own segment).
  VTreeNodeSegment(VRef<VData> segment_data, VRef<VData> joint_data);

  bool IsRealTime() const { return real_time_; }
  // Made through the registry when the folder has none yet; null when the subject model's
  // (or live streaming's) classes are not registered.
  VData* GetSegmentData();
  VData* GetJointData();
  void SetSegmentData(VRef<VData> data);
  void SetJointData(VRef<VData> data);

  bool IsSegmentNode() const override { return true; }
  // Show the segment, set it as root or parent segment, then the segment's and the joint's own
  // commands; the plain folder commands are not offered.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // The segment's visual, then the joint's, for the same view and parent; the first one made.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // The segment's, the joint's, then the folder's own; stops at the first failure.
  bool ResolveReferences() override;
  bool HasNoObservers() const override;
  bool HasNoDependents() const override;
  // After the folder's own component: the folder's data objects, then the segment's and the
  // joint's display names, then the child folders.
  VDataBarElement* MatchesPath(std::string& path, bool use_key) override;
  // Clearing the placeholder climbs to the root; children are never touched.
  void SetPlaceholder(intptr_t marker, bool recursive) override;
  VRef<VTreeNode> Duplicate(bool with_contents) override;

  // The names of the segments a muscle around this one may cross. Climbing from the parent up
  // to the trial folder (inclusive): every segment folder on the way, and every segment folder
  // anywhere in the other branches of those folders. This folder and its own descendants are
  // left out. The set is emptied first.
  void CollectSurroundingSegmentNames(std::set<std::string>& names);
  // The display names of every segment folder below this one; the set is emptied first.
  void CollectSegmentNamesBelow(std::set<std::string>& names);

  std::string GetClassName() const override { return "VTreeNodeSegment"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  VTreeNodeSegment(const VTreeNodeSegment& source);
  ~VTreeNodeSegment() override;

 private:
  // Both parts, made through the registry when missing; abandons the stream's work naming the
  // class that could not be made.
  void EnsureParts(VObjectStreamer& stream);
  void Own(VRef<VData>& slot, VRef<VData> data);
  const char* SegmentClassName() const;

  bool real_time_ = false;
  VRef<VData> segment_data_;
  VRef<VData> joint_data_;
};
