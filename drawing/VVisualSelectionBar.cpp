/*
 * Draws a row of graph tabs and turns clicks, drags and menu commands on them into requests to the
 * root visual. Draw collects the graph names into names_, has LayOutTabs make a rectangle for each
 * in tab_rects_, then shifts, clips or empties those rectangles for scrolling. TabAt uses one
 * index for both vectors, so mouse and menu methods see the tabs as the last draw left them. They
 * pass graph names to the root and invalidate the bar, and the next draw picks up the result.
 */
#include "drawing/VVisualSelectionBar.h"

#include <algorithm>
#include <array>

#include "datamodel/VString.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VisualCodes.h"
#include "foundation/VObjectStreamer.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/StockObjects.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/GraphStrings.h"
#include "units/VUnit.h"

namespace {

// The padding covers 20 pixels before the text (2 plus kTextOffset) and 2 after it, with 2 to
// spare: a name 50 pixels wide gets a tab of 74, of which 52 are open to text.
constexpr int32_t kTabPadding = 24;
constexpr int32_t kTabGap = 2;
// At 22 pixels a tab has room for its icon but none for text, so Draw drops a clipped tab narrower
// than this.
constexpr int32_t kNarrowestTab = 22;
constexpr int32_t kTextOffset = 18;

plat::Color Sys(int32_t index) { return plat::gfx::system_color(index); }

// The text shortened one character at a time from its end until it fits the width.
std::string Fitted(const plat::gfx::DeviceContext& dc, std::string text, int32_t width) {
  while (!text.empty() && dc.text_extent(text).cx > width) text.pop_back();
  return text;
}

}  // namespace

VVisualSelectionBar::VVisualSelectionBar() {
  SetHorizontal(1);
  SetStretch(1, 0);
}

VVisualSelectionBar::~VVisualSelectionBar() {
  // A bar destroyed during a drag may still be the captured visual, and the root node would go on
  // pointing at a dead object.
  if (VVisualRootNode::GetCapturedVisual() == this) VVisualRootNode::SetCapturedVisual(nullptr);
}

void VVisualSelectionBar::SetProperty(int32_t code, const VType&) {
  if (code == kPropertyGraphsShown) {
    hidden_ = 0;
    Invalidate(kStateContent);
  } else if (code == kPropertyGraphTitles) {
    Invalidate(kStateContent);
  }
}

void VVisualSelectionBar::Measure(plat::gfx::DeviceContext& dc) {
  if (hidden_) {
    SetSize({0, 0});
    return;
  }
  const plat::gfx::Font font = CreateAreaFont(dc, 400, false, "");
  const plat::gfx::Font previous = dc.select_font(font);
  const int32_t h = dc.text_extent("Ag").cy;
  dc.select_font(previous);
  // The width is 0 because the constructor lets the bar stretch horizontally. The height is at
  // least 20: text 13 high gives 20, text 18 high gives 22.
  SetSize({0, h < 16 ? 20 : h + 4});
}

// ---------------------------------------------------------------- layout and drawing

bool VVisualSelectionBar::LayOutTabs(plat::gfx::DeviceContext& dc, const plat::Rect& inner) {
  // names_ must not be empty here, since its size is a divisor and the last rectangle is read;
  // Draw returns earlier in that case.
  tab_rects_.clear();
  int32_t left = inner.left;
  for (const std::string& name : names_) {
    const int32_t width = dc.text_extent(name).cx + kTabPadding;
    tab_rects_.push_back({left, inner.top, left + width, inner.bottom});
    left += width + kTabGap;
  }
  const auto count = static_cast<int32_t>(names_.size());
  // The fair width is an even share of the bar, with a minimum of about five letters plus padding.
  // Four tabs in 400 pixels get 400 / 4 - 2 = 98 each, which fits with the gaps, so scrolling is
  // needed only when the minimum exceeds the share.
  const int32_t fair =
      std::max(inner.width() / count - kTabGap, dc.text_extent("aaaaa").cx + kTabPadding - 1);
  const auto overflows = [&] { return tab_rects_.back().right > inner.right; };
  bool scroll = false;
  // Each pass takes 2 pixels from every tab wider than fair and moves later tabs left by the
  // amount taken so far. With fair 60 and widths 100, 50 and 90, one pass gives 98, 50 and 88 and
  // pulls the right end in by 4. Short names keep their width, and the loop ends when the row fits
  // or no tab can give more.
  while (overflows()) {
    bool narrowed = false;
    int32_t taken = 0;
    for (plat::Rect& tab : tab_rects_) {
      tab.translate_by(-taken, 0);
      if (tab.width() > fair) {
        tab.right -= 2;
        taken += 2;
        narrowed = true;
      }
    }
    if (!narrowed) {
      scroll = true;
      break;
    }
  }
  // Empty arrows make IsScrolling false, and the reset index brings back tabs that were scrolled
  // away before the row fitted.
  if (!scroll) {
    left_arrow_ = {};
    right_arrow_ = {};
    first_visible_ = 0;
    return true;
  }
  // An arrow is two thirds as wide as the bar is high inside, 12 pixels for 18. If both do not
  // fit, Draw paints no tabs.
  const int32_t f = inner.height() * 2 / 3;
  if (inner.width() < 2 * f) return false;
  left_arrow_ = {inner.left, inner.top, inner.left + f, inner.bottom};
  right_arrow_ = {inner.right - f, inner.top, inner.right, inner.bottom};
  return true;
}

plat::Rect VVisualSelectionBar::Draw(plat::gfx::DeviceContext& dc) {
  if (GetState() == kStateClean || hidden_) return {};
  const plat::Rect rect = GetRect();
  if (rect.is_empty()) return {};
  const plat::gfx::Font font =
      plat::gfx::stock_font(plat::gfx::stock::DefaultGuiFont).value_or(plat::gfx::Font{});
  const plat::gfx::Font previous_font = dc.select_font(font);
  const plat::Color previous_text = dc.set_text_color(Sys(plat::gfx::sys_color::BtnText));
  const plat::gfx::BkMode previous_mode = dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  // Each return below must call this first, or the caller's context keeps the bar's font, text
  // colour and background mode.
  const auto restore = [&] {
    dc.set_bk_mode(previous_mode);
    dc.set_text_color(previous_text);
    dc.select_font(previous_font);
  };

  plat::Rect frame = rect;
  dc.draw_edge(frame, plat::gfx::edge::Raised, plat::gfx::edge_side::Rect);
  const plat::Rect inner = rect.inflated(-1, -1);
  dc.fill_solid_rect(inner, Sys(plat::gfx::sys_color::BtnFace));

  // The names are gathered anew at each draw, so a change of graphs needs no more than an
  // invalidation. A bar that is its own root has no view to ask and gets no names.
  names_.clear();
  VVisual* root = GetRoot();
  if (root != this) root->CollectProperties(kPropertyGraphTitles, names_);
  if (names_.empty()) {
    tab_rects_.clear();
    restore();
    return {};
  }
  std::vector<std::string> shown;
  if (root != this) root->CollectProperties(kPropertyGraphsShown, shown);

  if (!LayOutTabs(dc, inner)) {
    restore();
    return {};
  }
  plat::Rect area = inner;
  if (IsScrolling()) {
    const int32_t middle = (inner.top + inner.bottom) / 2;
    const std::array<plat::Point, 3> left_points = {
        plat::Point{left_arrow_.left, middle}, plat::Point{left_arrow_.right, left_arrow_.top},
        plat::Point{left_arrow_.right, left_arrow_.bottom - 1}};
    const std::array<plat::Point, 3> right_points = {
        plat::Point{right_arrow_.right - 1, middle},
        plat::Point{right_arrow_.left, right_arrow_.top},
        plat::Point{right_arrow_.left, right_arrow_.bottom - 1}};
    const plat::gfx::Brush previous_brush =
        dc.select_brush(plat::gfx::Brush::solid(Sys(plat::gfx::sys_color::BtnShadow)));
    const plat::gfx::Pen previous_pen =
        dc.select_pen(plat::gfx::Pen::solid(Sys(plat::gfx::sys_color::WindowFrame)));
    dc.polygon(left_points);
    dc.polygon(right_points);
    dc.select_pen(previous_pen);
    dc.select_brush(previous_brush);
    area.left = left_arrow_.right;
    area.right = right_arrow_.left;
  }
  const auto count = static_cast<int32_t>(names_.size());
  // Graphs may have gone since the last scroll: with three left, an index of 5 becomes 2.
  first_visible_ = std::clamp(first_visible_, 0, count - 1);

  // The row moves so that the first visible tab starts at area.left. If that is 13 and the tab was
  // laid out at 101, all tabs move 88 to the left. Those before it are emptied.
  const int32_t shift = tab_rects_[static_cast<size_t>(first_visible_)].left - area.left;
  for (int32_t i = 0; i < count; ++i) {
    plat::Rect& tab = tab_rects_[static_cast<size_t>(i)];
    tab.translate_by(-shift, 0);
    if (i < first_visible_) tab = {};
  }
  for (int32_t i = first_visible_; i < count; ++i) {
    plat::Rect& tab = tab_rects_[static_cast<size_t>(i)];
    // Tabs beyond the area are emptied instead of removed, because tab_rects_ must keep one entry
    // per name for the shared index.
    if (tab.left >= area.right) {
      for (int32_t j = i; j < count; ++j) tab_rects_[static_cast<size_t>(j)] = {};
      break;
    }
    bool last = false;
    if (tab.right > area.right) {
      tab.right = area.right;
      last = true;
      if (tab.width() < kNarrowestTab) {
        for (int32_t j = i; j < count; ++j) tab_rects_[static_cast<size_t>(j)] = {};
        break;
      }
    }
    const std::string& name = names_[static_cast<size_t>(i)];
    const bool pressed = std::find(shown.begin(), shown.end(), name) != shown.end();
    plat::Rect edge = tab;
    dc.draw_edge(edge, pressed ? plat::gfx::edge::Sunken : plat::gfx::edge::Raised,
                 plat::gfx::edge_side::Rect);
    // The quantity's icon of the main frame's image list stands before the text.
    const int32_t down = pressed ? 1 : 0;
    if (const plat::gfx::ImageList* images = VDrawingServices::Get().GetElementImages()) {
      // Images come in pairs, raised then pressed: quantity 3 uses image 6 or 7. Without a unit
      // the code is -1 and the tab shows text alone.
      const int32_t quantity = QuantityCodeOf(name);
      if (quantity >= 0)
        images->draw(dc, 2 * quantity + down, {tab.left + 2, tab.top + 2 + down}, 0);
    }
    const int32_t text_left = tab.left + 2 + kTextOffset;
    const std::string text = Fitted(dc, name, tab.right - 2 - text_left);
    const int32_t text_top = tab.top + (tab.height() - dc.text_extent("Ag").cy) / 2 + down;
    dc.text_out({text_left, text_top}, text);
    if (last) {
      for (int32_t j = i + 1; j < count; ++j) tab_rects_[static_cast<size_t>(j)] = {};
      break;
    }
  }
  restore();
  return rect;
}

int32_t VVisualSelectionBar::TabAt(plat::Point point) const {
  const auto count = static_cast<int32_t>(std::min(names_.size(), tab_rects_.size()));
  for (int32_t i = std::max(0, first_visible_); i < count; ++i) {
    if (tab_rects_[static_cast<size_t>(i)].contains(point)) return i;
  }
  return -1;
}

// ---------------------------------------------------------------- the user

VVisual* VVisualSelectionBar::HitTest(int32_t x, int32_t y) {
  if (hidden_) return nullptr;
  return GetRect().contains(plat::Point{x, y}) ? this : nullptr;
}

void VVisualSelectionBar::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  const plat::Point point{x, y};
  // Clearing the flag first keeps a menu opened away from the tabs from aiming at an earlier tab;
  // OnCommand then falls back on the first visible one.
  has_menu_tab_ = false;
  if (const int32_t tab = TabAt(point); tab >= 0) {
    menu_tab_ = names_[static_cast<size_t>(tab)];
    has_menu_tab_ = true;
    menu.append(mf::kString, kCommandDeleteTab,
                plat::res::load_string(resources::ids::kDeleteTabText));
  }
  // "Hide Selection Bar" follows among the graph view's own items.
}

int32_t VVisualSelectionBar::OnCommand(uint32_t id, int32_t) {
  if (id != kCommandDeleteTab) return 0;
  std::string name;
  if (has_menu_tab_) {
    // The tabs may have been laid out again since the menu: only a graph that is still there
    // is deleted, never the one that now stands where the remembered tab stood.
    if (std::find(names_.begin(), names_.end(), menu_tab_) != names_.end()) name = menu_tab_;
  } else if (first_visible_ >= 0 && first_visible_ < static_cast<int32_t>(names_.size())) {
    name = names_[static_cast<size_t>(first_visible_)];
  }
  has_menu_tab_ = false;
  if (!name.empty()) {
    if (VVisual* root = GetRoot(); root != this)
      root->SetProperty(kPropertyDeleteGraph, VString(name));
  }
  Invalidate(kStateContent);
  return 1;
}

int32_t VVisualSelectionBar::QuantityCodeOf(const std::string& name) {
  VVisual* root = GetRoot();
  auto* graph = root != this ? dynamic_cast<VVisualGraphCache*>(root->FindByName(&name)) : nullptr;
  const VUnit* unit = graph ? graph->GetValueRange().GetUnit() : nullptr;
  return unit ? unit->GetQuantityCode() : -1;
}

bool VVisualSelectionBar::SameQuantity(const std::string& a, const std::string& b) {
  VVisual* root = GetRoot();
  if (root == this) return false;
  auto* first = dynamic_cast<VVisualGraphCache*>(root->FindByName(&a));
  auto* second = dynamic_cast<VVisualGraphCache*>(root->FindByName(&b));
  if (!first || !second) return false;
  const VUnit* one = first->GetValueRange().GetUnit();
  const VUnit* other = second->GetValueRange().GetUnit();
  // Graphs without a unit never match, not even each other, so they cannot be combined by
  // dragging.
  return one && other && other->IsQuantity(one->GetQuantityName());
}

uint32_t VVisualSelectionBar::OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) {
  const plat::Point point{x, y};
  const auto count = static_cast<int32_t>(names_.size());
  switch (action) {
    case kMouseLeftClick: {
      // At either end of the row the arrow click is not taken here; the tabs lie between the
      // arrows, so TabAt finds none and the result is 0.
      if (left_arrow_.contains(point) && first_visible_ > 0) {
        --first_visible_;
        Invalidate(kStateContent);
        return 1;
      }
      if (right_arrow_.contains(point) && first_visible_ < count - 1) {
        ++first_visible_;
        Invalidate(kStateContent);
        return 1;
      }
      const int32_t tab = TabAt(point);
      if (tab < 0) return 0;
      if (VVisual* root = GetRoot(); root != this) {
        const int32_t code = (flags & kControlHeld) ? kPropertyAddGraphShown : kPropertyGraphsShown;
        root->SetProperty(code, VString(names_[static_cast<size_t>(tab)]));
      }
      Invalidate(kStateLayout);
      return 0;
    }
    case kMouseDragStart: {
      // The press point picks the tab, since the pointer may already be over a neighbour. The name
      // is kept instead of the index because a redraw can renumber the tabs.
      const int32_t tab = TabAt(VVisualRootNode::GetPressPoint());
      if (tab < 0) return 0;
      dragged_name_ = names_[static_cast<size_t>(tab)];
      dragging_ = true;
      VVisualRootNode::SetCapturedVisual(this);
      return kMouseCapture;
    }
    case kMouseDragMove: {
      if (!dragging_) return 0;
      const int32_t tab = TabAt(point);
      if (tab >= 0 && names_[static_cast<size_t>(tab)] != dragged_name_ &&
          SameQuantity(dragged_name_, names_[static_cast<size_t>(tab)]))
        return kDropPossible;
      return kDropRefused;
    }
    case kMouseDrop: {
      const int32_t tab = TabAt(point);
      if (dragging_ && tab >= 0) {
        const std::string& target_name = names_[static_cast<size_t>(tab)];
        VVisual* root = GetRoot();
        if (target_name != dragged_name_ && root != this &&
            SameQuantity(dragged_name_, target_name)) {
          auto* source = dynamic_cast<VVisualGraphCache*>(root->FindByName(&dragged_name_));
          auto* target = dynamic_cast<VVisualGraphCache*>(root->FindByName(&target_name));
          // target_name refers into names_, which Draw refills, so nothing after this call may
          // read it.
          if (source && target) source->DropOnto(target);
        }
      }
      // The drag state and the capture end here whether or not two graphs were combined.
      dragging_ = false;
      dragged_name_.clear();
      if (VVisualRootNode::GetCapturedVisual() == this) VVisualRootNode::SetCapturedVisual(nullptr);
      return kMouseReleaseCapture;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- record

void VVisualSelectionBar::Save(VObjectStreamer& stream) {
  VVisualArea::Save(stream);
  if (stream.GetBuildNumber() < kFirstBuildWithFlag) return;
  stream.WriteByte(kBarRecordVersion);
  stream.WriteBool(hidden_);
}

void VVisualSelectionBar::Load(VObjectStreamer& stream) {
  VVisualArea::Load(stream);
  // The reset precedes the build check, so a stream without the flag shows the bar even if this
  // object was hidden before.
  hidden_ = 0;
  if (stream.GetBuildNumber() < kFirstBuildWithFlag) return;
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kBarRecordVersion) stream.FailUnknownVersion(version);
  stream.ReadBool(hidden_);
}
