#pragma once
// A cursor drawn as a small bitmap at its position along the axis: the current-time and replay
// markers of the time bar and the event markers of its event bars. The bitmap is drawn through
// a mask over a save-under copy of the screen, so erasing puts the screen back as it was.
//
// Two kinds of resource bitmap: mode 0 an image whose yellow pixels (0x00FFFF) are transparent;
// mode 1 the mask and the image side by side, whose yellow image pixels take the cursor colour.
// The anchor tells where the bitmap lies against the position (vertical cursors: 0 left of it,
// 1 right of it, otherwise centred; horizontal: 2 above, 3 below, otherwise centred); the
// area's alignment places it across the axis.
//
// An event marker (position code 35) is bound to its event instant: it follows the event's
// moves (change 39) and goes with the event (change 0).
//
// Record: version 1, the cursor record, the bitmap id as u32. Mode and anchor are not stored:
// a marker read back has mode 0 and anchor 4.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "drawing/VVisualCursor.h"

namespace plat::gfx {
class Bitmap;
}
class VDataSingleValue;
class VDataEventInstant;

class VVisualBitmapCursor : public VVisualCursor {
 public:
  static constexpr uint8_t kBitmapRecordVersion = 1;
  static constexpr int32_t kPropertyEventTime = 35;
  static constexpr int32_t kPropertyReplayStart = 17;
  static constexpr int32_t kPropertyReplayEnd = 18;
  static constexpr uint32_t kCommandRemoveEvent = 33110;
  static constexpr uint32_t kCommandSetReplayStart = 33394;
  static constexpr uint32_t kCommandSetReplayEnd = 33395;
  static constexpr int32_t kCodeEventMoved = 39;
  static constexpr int32_t kCodeReplaced = 44;
  static constexpr uint32_t kTransparent = 0x00FFFF;
  static constexpr int32_t kModeImage = 0;
  static constexpr int32_t kModeMaskAndImage = 1;
  static constexpr int32_t kAnchorBefore = 0;
  static constexpr int32_t kAnchorAfter = 1;
  static constexpr int32_t kAnchorCentred = 4;

  // The registry's prototype: no bitmap, alignment 0, mode 0.
  VVisualBitmapCursor();
  VVisualBitmapCursor(int32_t position_code, int32_t orientation, uint32_t bitmap_id, int32_t mode,
                      uint32_t colour);

  void SetOffset(int32_t anchor) { anchor_ = anchor; }
  int32_t GetOffset() const { return anchor_; }
  uint32_t GetBitmapId() const { return bitmap_id_; }
  int32_t GetMode() const { return mode_; }
  VDataSingleValue* GetValue() const { return value_; }
  // The bound event's time, when the cursor is an event marker bound to an event with a time.
  bool GetEventTime(double& time) const;

  // --- overrides
  VVisual* CreateNew() const override { return new VVisualBitmapCursor; }
  const std::string& GetClassCode() const override;
  int Update(int code, VHint* hint) override;
  void SetProperty(int32_t code, const VType& value) override;
  void AttachData(VData* data) override;
  // An event marker dropped after a drag moves its event there (undoably); a replay marker
  // double-clicked moves to the nearest event towards the current time.
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  // An event marker under the point is selected and offers "Set Replay Start" and "Set Replay
  // End"; any other point deselects it.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  // "Remove Event" removes the selected marker's event (undoably); the replay items set the
  // replay loop's end at the marker.
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  void PreparePicture() override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualBitmapCursor() override;

 private:
  void Unbind();
  // The root's replay start (17), current time (16) and replay end (18); false when one of them
  // or the position has no value.
  bool ReplayTimes(double& start, double& now, double& end);
  bool CanSetReplayStart();
  bool CanSetReplayEnd();
  // Moves a replay marker to the nearest event between it and the current time.
  void SnapReplayMarker();

  uint32_t bitmap_id_ = 0;
  // Left half the AND mask, right half the image.
  std::shared_ptr<plat::gfx::Bitmap> mask_and_image_;
  // The loaded image (mode 0) until prepared, then the save-under copy of the drawn place.
  std::shared_ptr<plat::gfx::Bitmap> second_;
  VDataSingleValue* value_ = nullptr;
  int32_t mode_ = kModeImage;
  int32_t anchor_ = kAnchorCentred;
  // Set from the start of a drag of the marker to its drop.
  bool dragging_ = false;
};

// Makes the time-bar marker of an event in the event bar (the parent): a vertical bitmap cursor
// at the event's time in its context's colour, bound to the event. Null without a parent.
VVisual* MakeEventMarker(VDataEventInstant& event, uint32_t bitmap_id, VVisual* parent);
