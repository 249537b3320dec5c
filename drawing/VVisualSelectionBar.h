#pragma once
// The strip of tabs along the top of a graph view, one tab per graph. It answers the class code
// of a plain area ("ARE"), and the visual registry makes one for that code: an area stored inside
// a container is read back as a selection bar. The view hides and shows it ("Hide Selection
// Bar"); a hidden bar takes no room and draws nothing, and showing another graph shows it again.
//
// The tabs are laid out at every draw from the names of the graphs (property 26); the graphs
// shown are drawn pressed. A click shows a tab's graph alone (27), with Ctrl it adds it (31); a
// tab dragged onto a tab of the same quantity combines the two graphs; "Delete Tab" deletes the
// graph of the tab under the menu point (33). When the tabs do not fit they shrink to a fair
// width and then scroll with an arrow at each end.
//
// Record: the area record; then, in streams of build 61 or later, version 1 and the hidden flag
// as a boolean. A stream of an earlier build ends after the area record and the bar is shown.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/VVisualArea.h"

class VVisualSelectionBar : public VVisualArea {
 public:
  static constexpr uint8_t kBarRecordVersion = 1;
  static constexpr uint16_t kFirstBuildWithFlag = 61;
  static constexpr int32_t kPropertyGraphTitles = 26;
  static constexpr int32_t kPropertyGraphsShown = 27;

  VVisualSelectionBar();

  VVisual* CreateNew() const override { return new VVisualSelectionBar; }
  int32_t IsHidden() const { return hidden_; }
  void SetHidden(int32_t flag) { hidden_ = flag; }

  static constexpr int32_t kPropertyAddGraphShown = 31;
  static constexpr int32_t kPropertyDeleteGraph = 33;
  static constexpr uint32_t kCommandDeleteTab = 32861;
  static constexpr uint32_t kCommandHideSelectionBar = 33120;
  static constexpr uint32_t kDropPossible = 16;
  static constexpr uint32_t kDropRefused = 32;

  const std::vector<std::string>& GetNames() const { return names_; }
  const std::vector<plat::Rect>& GetTabRects() const { return tab_rects_; }
  int32_t GetFirstVisible() const { return first_visible_; }
  bool IsScrolling() const { return !left_arrow_.is_empty(); }
  const plat::Rect& GetLeftArrow() const { return left_arrow_; }
  const plat::Rect& GetRightArrow() const { return right_arrow_; }
  // The index of the visible tab under the point; -1 for none.
  int32_t TabAt(plat::Point point) const;

  void SetProperty(int32_t code, const VType& value) override;
  void Measure(plat::gfx::DeviceContext& dc) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualSelectionBar() override;

 private:
  // Lays the tabs out over the inner rectangle; false when there is no room for the arrows.
  bool LayOutTabs(plat::gfx::DeviceContext& dc, const plat::Rect& inner);
  // Whether the graphs of the two names measure values of one quantity.
  bool SameQuantity(const std::string& a, const std::string& b);
  // The quantity code of the unit of the named graph's values; -1 when there is none.
  int32_t QuantityCodeOf(const std::string& name);

  std::vector<std::string> names_;
  std::vector<plat::Rect> tab_rects_;
  int32_t first_visible_ = 0;
  // The name of the tab under the last context-menu point: the tabs are laid out anew at every
  // draw, so the command finds its tab again by name.
  std::string menu_tab_;
  bool has_menu_tab_ = false;
  plat::Rect left_arrow_;
  plat::Rect right_arrow_;
  int32_t hidden_ = 0;
  std::string dragged_name_;
  bool dragging_ = false;
};
