#pragma once
// The 3-D visuals of the workspace, as far as the data objects make them: a base that observes
// one data object (none for a plain group) with its flags, and the marker, stick, segment and
// display-set kinds. A 3-D visual starts with one reference, held by its creator; a parent that
// takes it holds its own.
//
// As a container a 3-D visual holds a reference to each child and gives up only 3-D children:
// RemoveChild takes a VVisualS3d out of its list and releases it, and a child that survives has
// no parent afterwards. The data object
// going away leaves the visual without data.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/VVisual.h"

class VData;

class VVisualS3d : public VVisual {
 public:
  VVisualS3d(VData *data, uint32_t flags);

  VData *GetData() const { return data_; }
  uint32_t GetFlags() const { return flags_; }

  int32_t AddChild(VVisual *child) override;
  int32_t RemoveChild(VVisual *child) override;
  int32_t GetChildCount() const override { return static_cast<int32_t>(children_.size()); }
  VVisual *ChildAt(int32_t index) const override;
  // Always shown in the workspace (view kind 1).
  int GetViewKindOfVisual() const override { return 1; }
  int Update(int code, VHint *hint) override;

 protected:
  ~VVisualS3d() override;
  // Observes a further data object (a stick's second end), forgotten when it goes.
  void Watch(VData *&slot, VData *data);

 private:
  VData *data_ = nullptr;
  VData *second_ = nullptr;
  uint32_t flags_;
  std::vector<VVisual *> children_;

  friend class VVisualS3dStick;
};

// A marker drawn as a ball at its position.
class VVisualS3dMarker : public VVisualS3d {
 public:
  VVisualS3dMarker(VData *marker, uint32_t flags) : VVisualS3d(marker, flags) {}

 protected:
  ~VVisualS3dMarker() override = default;
};

// A line between two markers.
class VVisualS3dStick : public VVisualS3d {
 public:
  VVisualS3dStick(VData *marker_a, VData *marker_b, uint32_t flags);

  VData *GetEndA() const { return GetData(); }
  VData *GetEndB() const { return second_; }
  // Style 2 draws the stick in draw mode 0.
  void SetStyle(int32_t style);
  int32_t GetStyle() const { return style_; }
  int32_t GetDrawMode() const { return draw_mode_; }

 protected:
  ~VVisualS3dStick() override = default;

 private:
  int32_t style_ = 0;
  int32_t draw_mode_ = 1;
};

// A body segment drawn at its pose.
class VVisualS3dSegment : public VVisualS3d {
 public:
  VVisualS3dSegment(VData *segment, uint32_t flags, const std::string &name)
      : VVisualS3d(segment, flags) {
    SetName(name);
  }

 protected:
  ~VVisualS3dSegment() override = default;
};

// The segments of one subject, shown and hidden together.
class VVisualS3dDisplaySet : public VVisualS3d {
 public:
  VVisualS3dDisplaySet(VData *data, uint32_t flags) : VVisualS3d(data, flags) {}

 protected:
  ~VVisualS3dDisplaySet() override = default;
};
