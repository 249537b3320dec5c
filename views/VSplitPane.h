#pragma once
// A split node of the pane tree: its children follow each other along one axis ("HO": stacked
// top to bottom, the bars between them horizontal; "VE": side by side, the bars vertical) and
// share its extent along that axis by their weights, never below their minimum sizes; across
// the axis every child has the split's extent.

#include <memory>
#include <vector>

#include "views/VSplitPaneBase.h"

class VSplitPane : public VSplitPaneBase {
 public:
  ~VSplitPane() override;

  plat::Rect ResizeBy(VSplitPaneBase* child, int32_t dx, int32_t dy) override;
  plat::Rect RemovePane(VSplitPaneBase* pane, bool destroy, Owned* detached) override;
  int32_t HitHorizontalBars(plat::Point point, std::vector<VSplitPaneBase*>* list) override;
  int32_t HitVerticalBars(plat::Point point, std::vector<VSplitPaneBase*>* list) override;
  bool Layout() override;
  plat::Rect ReplaceChild(VSplitPaneBase* old_pane, Owned& replacement, bool destroy,
                          Owned* detached) override;
  plat::Rect InsertChildBefore(Owned& pane, VSplitPaneBase* reference) override;
  plat::Rect InsertChildAfter(Owned& pane, VSplitPaneBase* reference) override;
  bool FitChild(VSplitPaneBase* child) override;
  void EqualizeChild(VSplitPaneBase* child) override;
  bool AddChild(Owned pane) override;
  bool SetSize(int32_t width, int32_t height) override;
  void Activate() override;
  VSplitPaneBase* FindPaneByViewClass(const plat::fw::RuntimeClass& view_class) override;
  VSplitPaneBase* FindPaneByViewWindow(plat::Handle window) override;
  int32_t CountSplits() const override;
  int32_t GetDepth() const override;
  std::pair<int32_t, int32_t> GetMinSize() const override;
  VSplitPaneBase* PaneAtPoint(plat::Point point) override;
  void Draw(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
  void DrawTracker(plat::gfx::DeviceContext& dc) override;
  VSplitPaneBase* GetLargestPane() override;
  void CollectViews(std::vector<plat::fw::View*>& views) const override;
  void CollectPanes(std::vector<VSplitPaneBase*>& panes) override;
  bool HasView(const plat::fw::View* view) const override;
  plat::Rect SelectTabAt(plat::Point point) override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  void UpdateWeights() override;
  plat::Rect ResizeChild(VSplitPaneBase* child, int32_t width, int32_t height) override;

  size_t GetChildCount() const { return children_.size(); }
  VSplitPaneBase* GetChild(size_t index) const { return children_[index].get(); }

 protected:
  // The bars between this split's own children.
  int32_t HitOwnBars(plat::Point point, std::vector<VSplitPaneBase*>* list);

 private:
  // The position of a direct child, or -1.
  int32_t IndexOf(const VSplitPaneBase* child) const;
  plat::Rect InsertChildAt(Owned& pane, size_t index);
  int32_t AlongOf(const VSplitPaneBase& pane) const {
    return AlongExtent(pane.GetWidth(), pane.GetHeight());
  }
  int32_t MinAlongOf(const VSplitPaneBase& pane) const {
    const auto [w, h] = pane.GetMinSize();
    return AlongExtent(w, h);
  }
  // Gives the child the along extent and the split's cross extent.
  void SizeChild(VSplitPaneBase& child, int32_t along);

  std::vector<Owned> children_;
};

// "HO": children stacked top to bottom.
class VSplitPaneHorizontal : public VSplitPane {
 public:
  int32_t GetOrientation() const override { return kStacked; }
  std::string GetTypeCode() const override { return "HO"; }
  int32_t HitHorizontalBars(plat::Point point, std::vector<VSplitPaneBase*>* list) override;
};

// "VE": children side by side.
class VSplitPaneVertical : public VSplitPane {
 public:
  int32_t GetOrientation() const override { return kSideBySide; }
  std::string GetTypeCode() const override { return "VE"; }
  int32_t HitVerticalBars(plat::Point point, std::vector<VSplitPaneBase*>* list) override;
  int32_t AlongExtent(int32_t width, int32_t /*height*/) const override { return width; }
  int32_t CrossExtent(int32_t /*width*/, int32_t height) const override { return height; }
  void SetAlong(plat::Size& size, int32_t value) const override { size.cx = value; }
  void SetCross(plat::Size& size, int32_t value) const override { size.cy = value; }
};
