#pragma once
// A leaf pane: one or more views as tabs, inside a 3-pixel bevel. With two or more views a strip
// of tabs runs along the bottom and a click on a tab's header makes it current; the current
// view's window is placed in the client rectangle and the others are hidden.
//
// The pane does not own its views: the frame and the document do. DestroyViews destroys their
// windows, leaving the objects to their owners.

#include <vector>

#include "views/VSplitPaneBase.h"

struct STabItem {
  plat::fw::View* view = nullptr;
  // The tab's header; empty while the pane shows a single view.
  plat::Rect header;
};

class VSplitPaneView : public VSplitPaneBase {
 public:
  static constexpr int32_t kInitialMinimum = 40;
  // The text whose height, plus 2, is the height of the tab strip.
  static constexpr const char* kTabHeightText =
      "abcdefghijklmnopqrstuvqcxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

  plat::Rect ResizeBy(VSplitPaneBase* child, int32_t dx, int32_t dy) override;
  // Each value is taken only when it is at least 40.
  void SetMinSize(int32_t width, int32_t height) override;
  bool Layout() override;
  plat::Rect InsertAt(Owned& pane, int32_t side) override;
  void DestroyViews() override;
  int32_t GetDropSide(plat::Point point) const override;
  void Activate() override;
  bool SetSize(int32_t width, int32_t height) override;
  void AddView(plat::fw::View* view) override;
  plat::fw::View* GetView() const override;
  VSplitPaneBase* FindPaneByViewClass(const plat::fw::RuntimeClass& view_class) override;
  VSplitPaneBase* FindPaneByViewWindow(plat::Handle window) override;
  std::pair<int32_t, int32_t> GetMinSize() const override { return {min_width_, min_height_}; }
  VSplitPaneBase* PaneAtPoint(plat::Point point) override;
  void Draw(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
  void DrawTracker(plat::gfx::DeviceContext& dc) override;
  VSplitPaneBase* GetLargestPane() override { return this; }
  std::string GetTypeCode() const override { return "VI"; }
  void CollectViews(std::vector<plat::fw::View*>& views) const override;
  void CollectPanes(std::vector<VSplitPaneBase*>& panes) override;
  bool HasView(const plat::fw::View* view) const override;
  plat::Rect SelectTabAt(plat::Point point) override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

  const std::vector<STabItem>& GetTabs() const { return tabs_; }
  // The current tab's position, or -1.
  int32_t GetCurrentTab() const { return current_; }
  const plat::Rect& GetClientRect() const { return client_; }
  const plat::Rect& GetTrackerRect() const { return tracker_; }

 private:
  // The client rectangle, or the area inside the bevel while the pane has not been drawn.
  plat::Rect HitRect() const;

  std::vector<STabItem> tabs_;
  int32_t current_ = -1;
  plat::Rect client_;
  int32_t min_width_ = kInitialMinimum;
  int32_t min_height_ = kInitialMinimum;
  plat::Rect tracker_;
};
