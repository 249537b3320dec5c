#pragma once
// A node of a report frame's pane tree. Split nodes (VSplitPane) divide their rectangle among
// their children along one axis, in proportion to per-child weights and never below a child's
// minimum size; leaf panes (VSplitPaneView) show one or more views as tabs. The pane window
// (VPanedWnd) owns the root and calls into it; every node can ask its parent to divide its space
// again (bar drags, insertion, removal, replacement). The root knows the pane window's root
// member (its root slot), so that it can hand its place to another node.
//
// A split owns its children; a leaf owns only its tab list (the views belong to the frame and
// the document). Operations that take a pane out of the tree without destroying it hand it
// back to the caller; operations that put one in take it from the caller only when they succeed.
//
// Records (each version 1): base: version, weight (f64), width and height (i32); split:
// version, base, child count (i32) and per child its type code ("HO", "VE", "VI") and record;
// view pane: version, base, tab count (i32), each tab's view record, the current tab (i32, -1
// for none). Positions are not stored: Layout computes them.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/HandleTable.h"

class VObjectStreamer;
class VSplitPane;

namespace plat::fw {
class RuntimeClass;
class View;
}  // namespace plat::fw
namespace plat::gfx {
class DeviceContext;
}

class VSplitPaneBase {
 public:
  // Drop sides of a pane.
  static constexpr int32_t kLeft = 0;
  static constexpr int32_t kRight = 1;
  static constexpr int32_t kTop = 2;
  static constexpr int32_t kBottom = 3;
  static constexpr int32_t kNoSide = 4;
  // Orientations.
  static constexpr int32_t kStacked = 0;     // "HO"
  static constexpr int32_t kSideBySide = 1;  // "VE"
  static constexpr int32_t kLeaf = 2;
  // A coordinate of MoveEdgeTo that keeps that size component.
  static constexpr int32_t kUnchanged = 15420;
  static constexpr uint8_t kRecordVersion = 1;

  using Owned = std::unique_ptr<VSplitPaneBase>;

  VSplitPaneBase() = default;
  virtual ~VSplitPaneBase() = default;
  VSplitPaneBase(const VSplitPaneBase&) = delete;
  VSplitPaneBase& operator=(const VSplitPaneBase&) = delete;

  // A new node for a type code: "HO", "VE" or "VI"; null for any other.
  static Owned Create(std::string_view type_code);

  // --- growing, moving edges, inserting and removing; an empty rectangle means failure
  // The child (or this view pane) grows by (dx, dy), taking the room from its neighbours and,
  // where they have none, from the ancestors'.
  virtual plat::Rect ResizeBy(VSplitPaneBase* child, int32_t dx, int32_t dy);
  plat::Rect GrowBy(int32_t dx, int32_t dy);
  // Moves this pane's right and bottom edges to (x, y), within its parent.
  plat::Rect MoveEdgeTo(int32_t x, int32_t y);
  // Takes the pane out of the tree below this node; without destroy it is handed back.
  virtual plat::Rect RemovePane(VSplitPaneBase* pane, bool destroy, Owned* detached);
  virtual int32_t HitHorizontalBars(plat::Point point, std::vector<VSplitPaneBase*>* list);
  virtual int32_t HitVerticalBars(plat::Point point, std::vector<VSplitPaneBase*>* list);
  virtual void SetMinSize(int32_t width, int32_t height);
  virtual bool Layout() { return true; }
  virtual int32_t GetOrientation() const { return kLeaf; }
  // Puts the pane beside this view pane; taken from the caller only on success.
  virtual plat::Rect InsertAt(Owned& pane, int32_t side);
  virtual void DestroyViews() {}
  virtual int32_t GetDropSide(plat::Point point) const;
  virtual void Activate() {}
  // A non-null parent makes the node a root no more.
  void SetParent(VSplitPane* parent);
  virtual plat::Rect ReplaceChild(VSplitPaneBase* old_pane, Owned& replacement, bool destroy,
                                  Owned* detached);
  virtual plat::Rect InsertChildBefore(Owned& pane, VSplitPaneBase* reference);
  virtual plat::Rect InsertChildAfter(Owned& pane, VSplitPaneBase* reference);
  virtual bool FitChild(VSplitPaneBase* child);
  virtual void EqualizeChild(VSplitPaneBase* child);
  virtual bool AddChild(Owned pane);
  virtual bool SetSize(int32_t width, int32_t height);
  virtual void AddView(plat::fw::View* view);
  virtual plat::fw::View* GetView() const { return nullptr; }
  virtual VSplitPaneBase* FindPaneByViewClass(const plat::fw::RuntimeClass& view_class);
  virtual VSplitPaneBase* FindPaneByViewWindow(plat::Handle window);
  virtual int32_t CountSplits() const { return 0; }
  virtual int32_t GetDepth() const { return 0; }
  virtual std::pair<int32_t, int32_t> GetMinSize() const { return {0, 0}; }
  virtual VSplitPaneBase* PaneAtPoint(plat::Point point);
  virtual void Draw(plat::gfx::DeviceContext& dc, const plat::Rect& rect);
  virtual void DrawTracker(plat::gfx::DeviceContext& dc);
  // Asks the parent for an equal share of its extent.
  void TakeFairShare();
  virtual VSplitPaneBase* GetLargestPane() { return nullptr; }
  virtual std::string GetTypeCode() const { return {}; }
  virtual void CollectViews(std::vector<plat::fw::View*>& views) const;
  virtual void CollectPanes(std::vector<VSplitPaneBase*>& panes);
  virtual bool HasView(const plat::fw::View* view) const;
  // Makes the tab under the point current; the pane's rectangle to repaint, or empty.
  virtual plat::Rect SelectTabAt(plat::Point point);
  virtual void Read(VObjectStreamer& stream);
  virtual void Write(VObjectStreamer& stream);
  virtual void UpdateWeights() {}
  virtual plat::Rect ResizeChild(VSplitPaneBase* child, int32_t width, int32_t height);

  // --- the axis of a split: along it the children follow each other
  virtual int32_t AlongExtent(int32_t /*width*/, int32_t height) const { return height; }
  virtual int32_t CrossExtent(int32_t width, int32_t /*height*/) const { return width; }
  virtual void SetAlong(plat::Size& size, int32_t value) const { size.cy = value; }
  virtual void SetCross(plat::Size& size, int32_t value) const { size.cx = value; }

  // --- geometry
  VSplitPane* GetParent() const { return parent_; }
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  plat::Rect GetRect() const { return {x_, y_, x_ + width_, y_ + height_}; }
  void SetPosition(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }
  double GetWeight() const { return weight_; }
  void SetWeight(double weight) { weight_ = weight; }
  // The owner's root member, set only on the root.
  Owned* GetRootSlot() const { return root_slot_; }
  void SetRootSlot(Owned* slot) { root_slot_ = slot; }
  // The size alone, without dividing anything.
  void StoreSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }

 protected:
  // Per axis, the most that this pane or one of its ancestors could shrink.
  plat::Size FreeRoom() const;
  void ReadBase(VObjectStreamer& stream);
  void WriteBase(VObjectStreamer& stream);
  static void ReadVersion(VObjectStreamer& stream);

 private:
  VSplitPane* parent_ = nullptr;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  double weight_ = 0.0;
  Owned* root_slot_ = nullptr;
};
