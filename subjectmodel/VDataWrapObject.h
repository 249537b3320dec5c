#pragma once
// The data object of one wrap object of a subject's muscle set (element type 45): the kind of
// surface (0 point, 1 cylinder, 2 sphere, 3 ellipsoid) with the geometry that kind makes, its
// placement on a segment (a matrix whose rows are the scaled axes and whose last row is the
// position, in the segment's frame), the constraint point that tells on which side muscles wrap,
// the segment it rides on and the ranges of data in which it is active.
//
// The segment and the data of the active ranges are bound data objects: the wrap object depends
// on them, follows their replacement and forgets them when they go (a range whose data goes is
// dropped). The path of each is kept as well, so that a reference that cannot be bound yet (a
// report still being read) is bound by ResolveReferences and is written back unchanged.
//
// For every frame asked, UpdateAtFrame poses the geometry on the moving segment: the segment's
// pose (its matrix value, or for a kinematic wrap object the position and rotation vector of a
// live segment, whose size scales the placement) composed after the local placement.
//
// Record (version 2; version 1 has no range list): version byte, kind (i32), the local matrix's
// and the constraint point's value records, the segment reference, the range count (u32) and per
// range a has-data flag and, with data, its path, component (i32) and the range's value record;
// then the time-series record. A range without data is not read back.
//
// User-interface thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VRange.h"
#include "datamodel/VVector.h"
#include "subjectmodel/VModelLink.h"

class VWrapObject;

class VDataWrapObject : public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;
  enum EKind : int32_t { kPoint = 0, kCylinder = 1, kSphere = 2, kEllipsoid = 3 };
  // Two limits closer than this are equal.
  static constexpr double kRangeTolerance = 2.220446049250313e-16;

  // A range of one data object's value (component 0, 1 or 2 of a vector, or a scalar with
  // component 0) inside which the wrap object is active. `data` is the bound object, null while
  // only the path is known.
  struct SActiveRange {
    std::string data_path;
    int32_t component = 0;
    VRange range;
    VData* data = nullptr;

    // True without data; otherwise the value at the frame lies within the limits (both
    // inclusive, both in the base unit that the range's unit only shows). A value that is
    // missing or of another kind is outside.
    bool IsActive(int32_t frame) const;
    // "%s %s (%.1f %s to %.1f %s)": the data's name, the component, the limits and units.
    std::string GetDescription() const;
  };

  explicit VDataWrapObject(bool kinematic = false);

  int32_t GetKind() const { return kind_; }
  // Builds the geometry of the kind from the local matrix; another kind number leaves the node
  // without geometry, so that muscles pass straight by it.
  void SetKind(int32_t kind);
  // The geometry the kind made; null before a known kind is set.
  VWrapObject* GetWrapObject() const { return geometry_.get(); }
  const VMatrix& GetLocalMatrix() const { return local_matrix_; }
  void SetLocalMatrix(const VMatrix& matrix);
  const VVector& GetConstraintPoint() const { return constraint_point_; }
  void SetConstraintPoint(const VVector& point) { constraint_point_ = point; }
  bool IsKinematic() const { return kinematic_; }

  // The segment data object (a segment of the skeleton, or a live segment for a kinematic wrap
  // object); null when none is bound.
  VData* GetSegment() const { return segment_.Get(); }
  void SetSegment(VData* segment);
  // The path of the segment as last bound, set or read.
  const std::optional<std::string>& GetSegmentPath() const { return segment_path_; }
  // Keeps the path and binds the segment it names when it can be found now.
  void SetSegmentPath(std::optional<std::string> path);
  // The name of the folder that holds the segment (the segment's name in the skeleton); empty
  // without a segment.
  std::string GetWrapSegmentName() const;

  const std::vector<SActiveRange>& GetActiveRanges() const { return active_ranges_; }
  // Appended unless a range on the same data with the same limits (within kRangeTolerance) is
  // already there (the component is not compared). A range given by its path alone is bound
  // when the path finds a data object. True when appended.
  bool AddActiveRange(SActiveRange range);
  void RemoveActiveRange(size_t index);
  // The range at the index takes the component and the limits; its data stays.
  void ChangeActiveRange(size_t index, int32_t component, const VRange& range);
  void ClearActiveRanges();

  // "Left" or "Right", as the model file's names decide.
  const std::string& GetSide() const { return side_; }
  void SetSide(std::string side) { side_ = std::move(side); }
  bool IsNew() const { return new_; }
  void SetNew(bool is_new) { new_ = is_new; }

  // --- editing (VDataModelEditing.cpp). Edit (first: the folder, VTreeNode*) keeps a backup of
  // the name, kind, segment, placement, constraint point and ranges and opens the wrap-object
  // editor for the folder's subject; 1 when it opened. EndEdit (first: the folder; second:
  // revert) places a new wrap object under its name (made unique, with a warning, when empty or
  // taken), or with revert set puts the backup back.
  int Edit(intptr_t first, intptr_t second) override;
  void EndEdit(intptr_t first, intptr_t second) override;
  // The data's entries, then "Edit Wrap Object" (greyed while an editor is open on it, or when
  // another selected element already put the entry in).
  void BuildContextMenu(plat::menu::Menu& menu) override;
  std::string& GetEditName() { return edit_name_; }

  // Poses the geometry for the frame. False without geometry or segment, or when the segment
  // has no pose at the frame; true otherwise, also when a range makes the object inactive.
  bool UpdateAtFrame(int32_t frame);
  // The contact points of the straight line from start to end (global, metres) over this
  // object at the frame, each named after the segment's folder; the status is set only when
  // the line bends over the object.
  const VMusclePointArray& ComputeWrapPoints(const C3Vector& start, const C3Vector& end,
                                             int32_t frame);

  // The surface's global transform at the frame; no value when it is inactive or unposed.
  const VType& GetValueAt(int32_t frame) const override;
  VUnit* GetUnit() const override;
  VUnit* GetTimeUnit() const override;
  const VRange& GetRange() const override;
  int32_t GetValueCount() const override { return 1; }
  int32_t GetSubKind() const override { return kinematic_ ? 1 : 0; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  std::string GetDisplayText(bool with_name, bool with_unit) const override;
  // The general description, then the folder it lies in and the subject above it.
  std::string GetDescription() const override;
  // The Wrap Objects folder of the node's Muscle Set folder, each made when missing.
  VTreeNode* GetPlacementNode(VTreeNode* folder) override;

  // A replaced segment or range data is followed; a vanished one is forgotten (its range
  // dropped). Then the change goes on.
  int Update(int code, VHint* hint) override;
  // Binds the segment and the ranges' data that are known by path only, or whose bound object
  // left the tree. Always true: an unbound wrap object stays in its folder.
  bool ResolveReferences() override;

  // In the workspace: its 3-D visual.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  std::string GetClassName() const override { return "VDataWrapObject"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataWrapObject() override;

 private:
  // The segment's pose at the frame; false without one.
  bool SegmentPose(int32_t frame, C3Matrix& pose) const;
  void BindRange(SActiveRange& range, size_t index);
  void RebuildRangeLinks();

  int32_t kind_ = kPoint;
  std::unique_ptr<VWrapObject> geometry_;
  VMatrix local_matrix_;
  VVector constraint_point_;
  VModelLink segment_;
  std::optional<std::string> segment_path_;
  std::vector<SActiveRange> active_ranges_;
  // One link per range, in range order: the wrap object depends on each range's data.
  std::vector<std::unique_ptr<VModelLink>> range_links_;
  std::string side_;
  bool kinematic_ = false;
  bool new_ = true;
  struct SBackup {
    std::string name;
    int32_t kind = kPoint;
    VData* segment = nullptr;
    std::optional<std::string> segment_path;
    VMatrix local_matrix;
    VVector constraint_point;
    std::vector<SActiveRange> ranges;
  };
  SBackup backup_;
  std::string edit_name_;
  mutable VMatrix global_;
  VMusclePointArray contact_points_;
};
