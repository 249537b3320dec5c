#pragma once
// The data object of a subject's whole kinematic model, in the subject's "Skeleton" folder
// (element type 47): the skeleton's and the marker set's names and the sticks drawn between
// markers. Files know it as "VDataKinematicCharacter".
//
// Record (version 1): version byte, the data record (VData), skeleton name, marker-set name,
// the stick count (u32) and per stick the two marker names and the colour's value record
// (VVector). The normalised and real-time flags, the range and the bounds are not stored.
//
// User-interface thread only.

#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataUnmapped.h"
#include "datamodel/VRange.h"
#include "datamodel/VVector.h"

// A stick of the model: a line drawn between two markers.
struct SMarkerStick {
  std::string marker1;
  std::string marker2;
  VVector colour;
};

class VDataCharacter : public VDataUnmapped {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  explicit VDataCharacter(bool real_time = false);

  const std::string& GetSkeletonName() const { return skeleton_name_; }
  void SetSkeletonName(std::string name) { skeleton_name_ = std::move(name); }
  const std::string& GetMarkerSetName() const { return marker_set_name_; }
  void SetMarkerSetName(std::string name) { marker_set_name_ = std::move(name); }
  const std::vector<SMarkerStick>& GetSticks() const { return sticks_; }
  void SetSticks(std::vector<SMarkerStick> sticks) { sticks_ = std::move(sticks); }
  bool IsNormalised() const { return normalised_; }

  int32_t GetValueCount() const override { return 1; }
  bool HasValue() const override { return true; }
  int32_t GetSubKind() const override { return real_time_ ? 1 : 0; }
  const VRange& GetRange() const override { return time_range_; }
  const VBoundingBox& GetBounds() const override { return bounds_; }
  bool ResolveReferences() override { return true; }
  // "Show Objects" as the default, then the data object's commands.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataKinematicCharacter"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataCharacter() override;

 private:
  std::string skeleton_name_;
  std::string marker_set_name_;
  std::vector<SMarkerStick> sticks_;
  VRange time_range_;
  VBoundingBox bounds_;
  bool normalised_ = true;
  bool real_time_ = false;
};
