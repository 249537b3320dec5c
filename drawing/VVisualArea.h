#pragma once
// The visual that owns a rectangle on a view; every drawn 2-D visual derives from it.
//
// Layout: the rectangle follows from the parent's rectangle, one optional anchor per side
// (VVisualAttach), the measured size, two stretch flags and four insets.
//
// Partial redraw: each area keeps a redraw state and the rectangle it covered when last drawn,
// so that a container repaints only what changed and erases only what moved. States: 0 layout
// changed, 1 moved, 2 a child needs drawing, 3 redraw, 4 content changed, 5 light change,
// 6 cursors only, 7 clean, 8 and 9 special passes (9: real-time traces and cursors only).
// Invalidate raises the state and passes the change up to the root, which has its view repaint.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VVisual.h"
#include "drawing/VVisualAttach.h"
#include "platform/base/Geometry.h"

namespace plat::gfx {
struct Font;
}
class VRange;

class VVisualArea : public VVisual {
 public:
  // Redraw states.
  static constexpr int32_t kStateLayout = 0;
  static constexpr int32_t kStateMoved = 1;
  static constexpr int32_t kStateChildChanged = 2;
  static constexpr int32_t kStateRedraw = 3;
  static constexpr int32_t kStateContent = 4;
  static constexpr int32_t kStateLight = 5;
  static constexpr int32_t kStateCursors = 6;
  static constexpr int32_t kStateClean = 7;
  static constexpr int32_t kStateRealTime = 9;
  // The largest size, inset or thickness an area keeps: a pane is never wider than a picture.
  static constexpr int32_t kMaxExtent = 32767;
  // Sides of AttachToBorder and AttachToSibling, and edges of AttachToSibling.
  static constexpr int32_t kSideRight = 0;
  static constexpr int32_t kSideLeft = 1;
  static constexpr int32_t kSideTop = 2;
  static constexpr int32_t kSideBottom = 3;
  static constexpr uint8_t kAreaRecordVersion = 1;

  ~VVisualArea() override;

  // --- the operations areas add
  // The full layout-and-paint pass of a thumbnail page (containers arrange and draw their
  // children into the page rectangle; `extent` asks for the size only). The area's own version
  // forgets where it was drawn, so that the next paint treats it as new.
  virtual void Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect* extent);
  virtual void Invalidate(int32_t kind);
  // Draws the content; returns the rectangle touched.
  virtual plat::Rect Draw(plat::gfx::DeviceContext&) { return {}; }
  // Unless clean: erases the old place and adds it to the rectangle.
  virtual plat::Rect GetDirtyRect(plat::gfx::DeviceContext& dc, const plat::Rect& rect);
  // Fills the rectangle drawn last with the context's background colour and returns it.
  virtual plat::Rect Erase(plat::gfx::DeviceContext& dc);
  virtual void ClearLayoutFlag() { laid_out_ = 0; }
  virtual plat::Rect ComputeRect();
  // Hands the rectangle's sides to the border anchors.
  virtual void ApplyBounds(const plat::Rect& bounds);
  virtual void SetSize(plat::Size size);
  // Computes the rectangle and the state that follows from the parent's state.
  virtual void UpdateRect(const plat::Rect& rect, int32_t parent_state);
  // Measures the content and calls SetSize.
  virtual void Measure(plat::gfx::DeviceContext&) {}
  // Adds the ranges an axis collects (3: x ranges, 4: y ranges), one per unit: a range is left
  // out when one of the list has a unit whose name equals its unit's name ignoring case, or
  // whose symbol equals that name. Containers ask their children.
  virtual void CollectRanges(int32_t, std::vector<VRange>&) {}
  // Adds the range to the list unless a range of the same unit is already there (see above).
  static void AddDistinctRange(std::vector<VRange>& list, const VRange& range);

  // --- overrides
  int Notify(int code, VHint* hint) override;
  plat::Rect Paint(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
  const std::string& GetClassCode() const override;
  void Refresh() override { Invalidate(kStateLayout); }
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void ResolveAttachments() override;

  // --- edges (computing the rectangle first when this layout pass has not yet done so)
  int32_t GetLeft();
  int32_t GetTop();
  int32_t GetRight();
  int32_t GetBottom();

  void SetInsets(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    insets_ = {left, top, right, bottom};
  }
  const plat::Rect& GetInsets() const { return insets_; }
  void AttachToBorder(int32_t side);
  void AttachToSibling(int32_t side, VVisualArea* target, int32_t edge);
  // The anchor of a side (kSide...), null when the side has none.
  VVisualAttach* GetAttachment(int32_t side) const;

  // A point font of size / 5 tenths of a point (size in fiftieths of a point) for the context,
  // "Arial" when the face is empty; vertical text is turned by 90 degrees.
  static plat::gfx::Font CreateAreaFont(const plat::gfx::DeviceContext& dc, int32_t size,
                                        bool vertical, const std::string& face);

  int32_t GetState() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  const plat::Rect& GetRect() const { return rect_; }
  void SetRect(const plat::Rect& rect) { rect_ = rect; }
  const plat::Rect& GetLastDrawn() const { return last_drawn_; }
  void SetLastDrawn(const plat::Rect& rect) { last_drawn_ = rect; }
  int32_t IsHorizontal() const { return horizontal_; }
  void SetHorizontal(int32_t flag) { horizontal_ = flag; }
  int32_t GetStretchX() const { return stretch_x_; }
  int32_t GetStretchY() const { return stretch_y_; }
  void SetStretch(int32_t x, int32_t y) {
    stretch_x_ = x;
    stretch_y_ = y;
  }
  int32_t GetAlignment() const { return alignment_; }
  void SetAlignment(int32_t alignment) { alignment_ = alignment; }
  int32_t IsLaidOut() const { return laid_out_; }
  int32_t GetOuterWidth() const { return outer_width_; }
  int32_t GetOuterHeight() const { return outer_height_; }

 protected:
  VVisualArea() = default;

  // The parent as an area; null at the root or under a non-area parent.
  VVisualArea* GetParentArea() const;

 private:
  // Anchor slots in record order.
  enum Slot { kSlotLeft = 0, kSlotRight = 1, kSlotTop = 2, kSlotBottom = 3 };
  class AnchorQuestion;
  static int32_t SlotOfSide(int32_t side);
  void EnsureLaidOut();

  int32_t horizontal_ = 1;
  int32_t stretch_x_ = 0;
  int32_t stretch_y_ = 0;
  int32_t laid_out_ = 0;
  int32_t alignment_ = 4;
  plat::Rect rect_;
  plat::Rect last_drawn_;
  int32_t state_ = kStateClean;
  plat::Rect insets_;
  int32_t outer_width_ = 0;
  int32_t outer_height_ = 0;
  std::array<std::unique_ptr<VVisualAttach>, 4> attachments_;
  bool asking_anchor_ = false;
};
