#pragma once
// An object trace: copies of its parent's appearance left behind at chosen frames, so that the
// path of a stick, triad or other object shows as a trail of snapshots. It is a child of the
// traced visual and has no data or appearance of its own. While the parent is selected, each
// time change copies the frames between the previous and the new one (every frame with the
// preference "Show All Frames in Trace", else only the previous one); a frame is copied once.
//
// A trace keeps at most kMaxCopies copies: the frames past the bound are not copied, and the
// first time the bound is reached the user is told so.
//
// Record (version 3): version byte, the 3-D visual record, the run count (i32) and per run of
// copied frames its start and end as cycle index (i32) and fraction of that cycle (double), or
// with index -1 as a fraction of the data's time range. Version 1 held the frame (i32) and the
// bit array (count i32, then the bytes) instead; version 2 the runs without the 3-D record.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene3d/VVisualS3d.h"

class VDataTimeSeries;

class VVisualS3dTrace : public VVisualS3d {
 public:
  static constexpr uint8_t kTraceVersion = 3;
  // Copies one trace keeps at most: a long trial traced frame by frame would otherwise make
  // tens of thousands of meshes.
  static constexpr size_t kMaxCopies = 1000;

  explicit VVisualS3dTrace(int32_t frame);

  VVisual* CreateNew() const override { return new VVisualS3dTrace(-1); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57707; }
  void SetTime(double t) override;
  int32_t AttachToScene(CS3dScene* scene) override;
  void UpdateColours() override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  // Copies the parent's pose at the frame and marks the frame; nothing when the parent has no
  // appearance, the pose fails or the bound is reached.
  void AddCopyAtFrame(VVisualS3d& parent, VEventContext* context, int32_t frame);
  // Drops every copy and every copied frame.
  void Clear();

  size_t GetCopyCount() const { return copies_.size(); }
  bool HasCopyAt(int32_t frame) const;
  const VAppearence* GetCopy(size_t i) const { return copies_[i].get(); }
  // The frames of the copies, in the order they were made.
  const std::vector<int32_t>& GetCopyFrames() const { return copy_frames_; }

 protected:
  ~VVisualS3dTrace() override;
  // The copies hang under the subject's node: they go with the appearances.
  void DropAppearance() override;
  // The copies are shown and hidden with the trace.
  void OnVisibilityChanged() override;

 private:
  VVisualS3d* GetTracedParent();
  VDataTimeSeries* GetParentSeries();
  void MakeFrameBits(const VDataTimeSeries& series);
  void SetBit(int32_t frame);
  // A new copy of the parent's appearance posed for the frame; null when it cannot be posed.
  std::unique_ptr<VAppearence> MakeCopy(VVisualS3d& parent, VEventContext* context, int32_t frame);
  void HangCopy(VAppearence& copy, VVisualS3d& parent, CS3dScene* scene);
  void DropCopies();
  // False, with the user told once, when the bound is reached.
  bool RoomForCopy();
  double TimeOfFrame(const VDataTimeSeries& series, int32_t frame) const;
  int32_t FrameOfTimeTruncated(const VDataTimeSeries& series, double t) const;

  std::vector<std::unique_ptr<VAppearence>> copies_;
  std::vector<int32_t> copy_frames_;
  std::vector<uint8_t> frame_bits_;
  bool bits_made_ = false;
  bool pending_attach_ = false;
  bool limit_told_ = false;
};
