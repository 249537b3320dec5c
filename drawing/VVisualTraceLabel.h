#pragma once
// A callout drawn over a graph: a box with a pointer whose tip sits on a trace at one time. A
// numeric label shows the time and the trace's value there ("x, y", optionally with unit
// symbols); a text label shows a text the user typed (key labels carry the trace's name).
//
// A label is a cursor: its time is the cursor position, it follows a root property (16 the
// current time, 22 a fixed place on the time axis) or stands still when detached (code 0). It
// draws through a mask over a save-under copy of the screen, so that it moves without the graph
// being repainted. The box is dragged with the left button; with the right button the tip
// slides along the trace.
//
// Record: version 1, the cursor record, the trace's visual index (u16), the text and the number
// format as string value records, the anchor offset (two i32) and the text-label, stick and
// show-units flags.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VString.h"
#include "drawing/VVisualCursor.h"

namespace plat::gfx {
class Bitmap;
}
class VVisualTrace;
class VVisualGraphTrace;
class VVisualPolarTrace;

class VVisualTraceLabel : public VVisualCursor {
 public:
  static constexpr uint8_t kLabelRecordVersion = 1;
  static constexpr int32_t kPropertyFixedTime = 22;
  static constexpr int kCodeTraceGoing = 24;
  static constexpr int kCodeColourChanged = 32;
  // Commands of the "Label" pop-up.
  static constexpr uint32_t kCommandStick = 32811;
  static constexpr uint32_t kCommandDetach = 32812;
  static constexpr uint32_t kCommandDelete = 32813;
  static constexpr uint32_t kCommandShowUnits = 32815;
  static constexpr uint32_t kTextBoxColour = 0xEBEBEB;
  static constexpr uint32_t kNumberBoxColour = 0xC0FFFF;
  static constexpr int32_t kNoPoint = -500;
  // The largest offset of the box from its tip, in pixels, that a record may hold.
  static constexpr int32_t kOffsetLimit = 16384;

  // The registry's prototype: a text label with an empty text and no trace.
  VVisualTraceLabel();
  // A label of the trace (observed) that follows the position code; `text` is the shown text of
  // a text label, or the number format of a numeric one ("%2.3f" when empty).
  VVisualTraceLabel(VVisualGraphTrace* trace, int32_t position_code, const std::string& text,
                    int32_t text_label);

  VVisualTrace* GetTrace() const { return trace_; }
  const std::string& GetText() const { return text_.GetText(); }
  const std::string& GetFormat() const { return format_.GetText(); }
  int32_t IsTextLabel() const { return text_label_; }
  int32_t GetStick() const { return stick_; }
  int32_t GetShowUnits() const { return show_units_; }
  int32_t GetOffsetX() const { return dx_; }
  int32_t GetOffsetY() const { return dy_; }
  plat::Point GetTip() const { return tip_; }
  const VDouble& GetValue() const { return value_; }
  // The text rectangle where the label was drawn last (screen coordinates); empty when not drawn.
  plat::Rect GetDrawnTextRect() const;

  // The text of two numbers: with a maximum width of 0 in the label's format, else in the most
  // decimals (6 down to 0) whose text fits the width on the device.
  std::string FormatNumbers(plat::gfx::DeviceContext& dc, const VDouble& x, const VDouble& y,
                            int32_t max_width) const;

  // --- overrides
  VVisual* CreateNew() const override { return new VVisualTraceLabel; }
  const std::string& GetClassCode() const override;
  int Update(int code, VHint* hint) override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  int32_t IsCommandEnabled(uint32_t id) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void PreparePicture() override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void Measure(plat::gfx::DeviceContext&) override {}
  void ResolveAttachments() override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualTraceLabel() override;

  // Binds the trace (observed); null unbinds.
  void BindTrace(VVisualTrace* trace);
  // Whether the visual is a trace this kind of label labels.
  virtual bool Accepts(VVisual* visual) const;
  // The value and tip point of the trace at the position (the label's value takes the value);
  // false when the trace has none there.
  virtual bool LookUpTrace(plat::Point& point);
  // The tip moved along the trace to the pixel column; false when no value lies there.
  virtual bool SlideTip(int32_t x);
  // The numbers a numeric label shows.
  virtual void Numbers(VDouble& x, VDouble& y) const;
  void SetValue(const VDouble& value) { value_ = value; }
  void Unprepare() { SetPrepared(0); }

 private:
  void PreparePicture(plat::gfx::DeviceContext& dc);
  void Remove();
  // The tip moved into the area rectangle (the tip itself while the area is empty).
  plat::Point ClampedTip() const;

  VVisualTrace* trace_ = nullptr;
  uint16_t trace_index_ = 0;
  std::shared_ptr<plat::gfx::Bitmap> image_;
  std::shared_ptr<plat::gfx::Bitmap> save_under_;
  std::shared_ptr<plat::gfx::Bitmap> mask_;
  VString text_;
  VString format_;
  int32_t dx_ = -8;
  int32_t dy_ = -8;
  int32_t pointer_size_ = 6;
  int32_t bitmap_width_ = 0;
  int32_t bitmap_height_ = 0;
  int32_t origin_x_ = 0;
  int32_t origin_y_ = 0;
  plat::Rect text_rect_;
  int32_t drag_dx_ = 0;
  int32_t drag_dy_ = 0;
  int32_t stick_dx_ = 0;
  int32_t stick_dy_ = 0;
  plat::Point tip_{kNoPoint, kNoPoint};
  VDouble value_;
  VDouble time_;
  int32_t text_label_ = 1;
  int32_t stick_ = 0;
  int32_t show_units_ = 0;
};

// The label of a polar trace: its tip sits on the polar curve at the label's time and a numeric
// label shows the two series' values there.
class VVisualPolarTraceLabel : public VVisualTraceLabel {
 public:
  VVisualPolarTraceLabel() = default;
  VVisualPolarTraceLabel(VVisualPolarTrace* trace, int32_t position_code, const std::string& text,
                         int32_t text_label);

  const VDouble& GetX() const { return x_; }
  const VDouble& GetY() const { return y_; }

  VVisual* CreateNew() const override { return new VVisualPolarTraceLabel; }
  const std::string& GetClassCode() const override;
  void SetProperty(int32_t code, const VType& value) override;

 protected:
  ~VVisualPolarTraceLabel() override = default;
  bool Accepts(VVisual* visual) const override;
  bool LookUpTrace(plat::Point& point) override;
  bool SlideTip(int32_t x) override;
  void Numbers(VDouble& x, VDouble& y) const override;

 private:
  VDouble x_;
  VDouble y_;
};
