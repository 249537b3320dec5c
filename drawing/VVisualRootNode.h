#pragma once
// The top of a graph or timebar pane's visual tree. The root keeps an off-screen bitmap of the
// whole pane and turns the redraw states of the tree into one copy of the changed area to the
// window; it follows the clock of the active report and passes time and range changes down the
// tree as properties; it routes mouse actions to the visual under the pointer, telling clicks
// from drags; it handles the commands that concern the clock, keeps a one-step undo image of
// the layout, and can lock drawing while a view's content is read.
//
// The view that owns the root sets itself as the root's target, observes the root and repaints
// when the root notifies code 31 (and at once on 34, the clock's time moved).
//
// User-interface thread only. The press point and the dragged graph are process-wide: one mouse
// gesture at a time across all panes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "drawing/VVisualCache.h"

namespace plat::gfx {
class Bitmap;
}
class IVisualClock;
class IStreamDocument;
class VVisualGraphCache;

class VVisualRootNode : public VVisualCache {
 public:
  static constexpr uint8_t kRootRecordVersion = 1;
  // Codes the root notifies its view with.
  static constexpr int kCodeRedraw = 31;
  static constexpr int kCodeUpdateNow = 34;
  static constexpr int kCodeDoubleClicked = 40;
  // What the press point holds when no button press is recorded.
  static constexpr int32_t kNoPoint = -500;

  // A root as the registry and CreateNew make it: no clock, observing nothing.
  VVisualRootNode();
  // A view's root: observes the active-frame tracker and, when a report is active, its clock.
  // Kind 1 is the timebar's root, framed by a sunken edge.
  VVisualRootNode(std::string name, int32_t kind);

  // While locked, painting only fills the pane with the background colour.
  virtual void LockDrawing(int32_t flag) { drawing_lock_ = flag; }

  // The undo image of the layout: the root's record as it was before the last layout-changing
  // command. Each image has a number of its own (counting from 1), and the view hears of each
  // new one through on_undo_snapshot, so that the layout's step joins the report's edits with a
  // copy of the image.
  void SaveUndoSnapshot() { KeepUndoSnapshot(WriteUndoImage()); }
  // The image of a layout written before a change that was then seen to change it.
  void KeepUndoSnapshot(std::string image);
  void DiscardUndoSnapshot() { snapshot_.reset(); }
  bool HasUndoSnapshot() const { return snapshot_ != nullptr; }
  // The number of the image held; 0 when none is.
  uint64_t GetUndoSnapshotNumber() const { return snapshot_ ? snapshot_number_ : 0; }
  // The image held; null when none is.
  const std::string* GetUndoSnapshot() const { return snapshot_.get(); }
  std::function<void(uint64_t number)> on_undo_snapshot;
  // Reads the tree back from the undo image, for the report given (its data are found through
  // it), and discards the image; false when there is none.
  bool RestoreUndoSnapshot(IStreamDocument* document = nullptr);
  // The tree's record as an undo image, and the tree read back from one; the held image stays.
  std::string WriteUndoImage();
  void ReadUndoImage(const std::string& image, IStreamDocument* document);

  // The part of the window the view found exposed; copied at the next paint as well.
  void SetExposedRect(const plat::Rect& rect) { exposed_ = exposed_.united(rect); }
  const plat::Rect& GetExposedRect() const { return exposed_; }
  int32_t GetKindFlag() const { return kind_flag_; }
  int32_t GetPaneMode() const { return pane_mode_; }
  IVisualClock* GetClock() const { return clock_; }
  const std::shared_ptr<plat::gfx::Bitmap>& GetBitmap() const { return bitmap_; }

  // The graph being dragged between panes (set by a graph pane at drag start), process-wide.
  static VVisualGraphCache* GetDraggedGraph();
  static void SetDraggedGraph(VVisualGraphCache* graph);
  // The visual that holds the mouse capture during a drag (a ruler), process-wide; it gets the
  // moves and the drop of the gesture. Null when none.
  static VVisual* GetCapturedVisual();
  static void SetCapturedVisual(VVisual* visual);
  // The recorded button press, (kNoPoint, kNoPoint) when none.
  static plat::Point GetPressPoint();
  // Moves the recorded press (a label's tip sliding along its trace measures from there).
  static void SetPressPoint(plat::Point point);
  static void ClearMouseGesture();

  // --- overrides
  int Update(int code, VHint* hint) override;
  VVisual* CreateNew() const override { return new VVisualRootNode; }
  plat::Rect Paint(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  const std::string& GetClassCode() const override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  int32_t IsDrawingLocked() const override { return drawing_lock_; }
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect* extent) override;
  void Invalidate(int32_t kind) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  void UpdateRect(const plat::Rect& rect, int32_t parent_state) override;

 protected:
  ~VVisualRootNode() override;

 private:
  // Follows the clock (null for none), observing it.
  void FollowClock(IVisualClock* clock);
  void SetOnChildren(int32_t code, const VType& value);
  void SynchroniseEventBars();
  // "Apply filter twice" on the selected curves: each filter among their functions toggles once,
  // however many curves share it, and every curve computed by one of them samples again. False
  // when no selected curve is filtered.
  bool ToggleFilterTwice();
  // A printer or a metafile, drawn into directly unless bitmaps are asked for.
  static bool DrawsDirectly(const plat::gfx::DeviceContext& dc);

  std::shared_ptr<plat::gfx::Bitmap> bitmap_;
  IVisualClock* clock_ = nullptr;
  VObservationNode* clock_node_ = nullptr;
  int32_t kind_flag_ = 0;
  int32_t pane_mode_ = 0;
  plat::Rect exposed_;
  int32_t press_distance_ = 4;
  int32_t observing_ = 0;
  int32_t drawing_lock_ = 0;
  VObservationNode* active_frame_ = nullptr;
  std::unique_ptr<std::string> snapshot_;
  uint64_t snapshot_number_ = 0;
};
