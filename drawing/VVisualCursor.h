#pragma once
// The base of the cursors drawn over a finished graph (line, time, focus-rectangle, bitmap and
// single-value cursors): an area that stands at one value (its position) along one axis and is
// redrawn alone (state 6, the cursor pass) by drawing over the graph and drawing again to erase.
//
// A cursor answers one property code (16 the current time, 17 and 18 the replay loop's ends,
// 22 the zero line, ...) and follows the range of its axis: the time range (3) for a vertical
// cursor, the value range (4) for a horizontal one. Dragging it sends the value under the
// pointer to the root under its code; the owner of that value changes it and the change comes
// back to the cursor.
//
// Record: version 1, the area record, the position and axis range as value records, the
// position code and the second code as bytes.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "drawing/VVisualArea.h"

class VVisualCursor : public VVisualArea {
 public:
  static constexpr uint8_t kCursorRecordVersion = 1;
  static constexpr int32_t kVertical = 0;
  static constexpr int32_t kHorizontal = 1;
  static constexpr int32_t kPropertyTimeRange = 3;
  static constexpr int32_t kPropertyValueRange = 4;
  static constexpr int32_t kPropertyCurrentTime = 16;

  const std::string& GetClassCode() const override {
    static const std::string code = "CUR";
    return code;
  }

  // Prepares the picture a cursor or a label draws; nothing here.
  virtual void PreparePicture() {}
  // Pixels added on each side of the drawn line for hit tests.
  virtual int32_t HitTolerance() const { return 0; }

  const VDouble& GetPosition() const { return position_; }
  int32_t GetPositionCode() const { return position_code_; }
  const VRange& GetAxisRange() const { return axis_range_; }
  const plat::Rect& GetDrawnRect() const { return drawn_; }
  int32_t GetRemoveAfterErase() const { return remove_after_erase_; }
  void SetRemoveAfterErase(int32_t flag) { remove_after_erase_ = flag; }

  // The pixel of a value along the axis (x for a vertical cursor, y for a horizontal one).
  int32_t ValueToPixel(double value) const;
  // The value under a pixel, clamped into the area, in the position's unit.
  VDouble PixelToValue(plat::Point point) const;

  // --- overrides
  VVisual* HitTest(int32_t x, int32_t y) override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  plat::Rect GetDirtyRect(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  // Registry prototypes: horizontal, codes 0.
  VVisualCursor();
  VVisualCursor(int32_t position_code, int32_t orientation);
  ~VVisualCursor() override;

  // Whether the value's unit measures the axis range's quantity.
  bool OfAxisQuantity(const VType& value) const;
  void SetPosition(const VDouble& position) { position_ = position; }
  void SetAxisRange(const VRange& range) { axis_range_ = range; }
  void SetPositionCode(int32_t code) { position_code_ = code; }
  int32_t GetSecondCode() const { return second_code_; }
  void SetDrawnRect(const plat::Rect& rect) { drawn_ = rect; }
  int32_t GetPrepared() const { return prepared_; }
  void SetPrepared(int32_t flag) { prepared_ = flag; }

 private:
  VDouble position_;
  int32_t position_code_ = 0;
  int32_t second_code_ = 0;
  plat::Rect drawn_;
  VRange axis_range_;
  int32_t remove_after_erase_ = 0;
  int32_t prepared_ = 0;
};

// A line across the area at the position, drawn and erased by XOR with the background.
class VVisualLineCursor : public VVisualCursor {
 public:
  VVisualLineCursor() : VVisualLineCursor(0, kHorizontal, 1) {}
  VVisualLineCursor(int32_t position_code, int32_t orientation, uint32_t line_width)
      : VVisualCursor(position_code, orientation), line_width_(line_width) {}

  VVisual* CreateNew() const override { return new VVisualLineCursor; }
  const std::string& GetClassCode() const override;
  int32_t HitTolerance() const override { return 5; }
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  uint32_t GetLineWidth() const { return line_width_; }

 protected:
  ~VVisualLineCursor() override = default;
  // The line over the drawn rectangle in the XOR pen of the colour.
  void DrawLine(plat::gfx::DeviceContext& dc, uint32_t colour) const;

 private:
  uint32_t line_width_ = 1;
};

// The current-time line of a graph or the time bar. On a graph normalised to percent it shows
// the current time inside the cycles of the playback bar's event bars, one line per bar in the
// cycle's colour (shifted by 100 per earlier visible cycle when cycles stand side by side);
// without event bars it draws nothing there.
class VVisualTimeCursor : public VVisualLineCursor {
 public:
  static constexpr int32_t kPropertyTracesShowData = 82;

  VVisualTimeCursor() : VVisualLineCursor(kPropertyCurrentTime, kVertical, 1) {}

  VVisual* CreateNew() const override { return new VVisualTimeCursor; }
  const std::string& GetClassCode() const override;
  void SetProperty(int32_t code, const VType& value) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;

  // The lines drawn for the playback bar's upper and lower event bar on a percent axis.
  const plat::Rect& GetUpperRect() const { return upper_rect_; }
  const plat::Rect& GetLowerRect() const { return lower_rect_; }

 protected:
  ~VVisualTimeCursor() override = default;

 private:
  // The line at the percentage of the current time inside the bar's cycle; empty when none.
  plat::Rect DrawInCycle(plat::gfx::DeviceContext& dc, VVisual* bar, uint32_t& colour);

  plat::Rect upper_rect_;
  plat::Rect lower_rect_;
  uint32_t upper_colour_ = 0;
  uint32_t lower_colour_ = 0;
};

// The zoom rubber band of a graph: dragged out with the left button, zoomed into with "Zoom".
class VVisualFocusRect : public VVisualCursor {
 public:
  static constexpr uint32_t kCommandZoom = 32832;
  static constexpr uint32_t kMouseShowThumbnails = 128;

  VVisualFocusRect() = default;

  VVisual* CreateNew() const override { return new VVisualFocusRect; }
  const std::string& GetClassCode() const override;
  VVisual* HitTestFocus(int32_t x, int32_t y) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  const plat::Rect& GetFocusRect() const { return focus_; }

 protected:
  ~VVisualFocusRect() override = default;

 private:
  plat::Rect focus_;
};
