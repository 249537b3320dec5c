/*
 * Implements the leaf of the pane tree, which shows one of its views at a time and offers the
 * others as tabs. Draw does more than paint: it computes the client area and the tab headers, and
 * moves, shows or hides the view windows. Hit tests, tab selection and the drag tracker then work
 * from the geometry of the last Draw, so a newly selected tab appears only with the next one.
 * Growth and insertion are negotiated with the parent split, and a failed attempt puts the earlier
 * state back.
 */
#include "views/VSplitPaneView.h"

#include <algorithm>

#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamer.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/View.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/StockObjects.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Window.h"
#include "views/VSplitPane.h"

namespace {

// Width of the bevel around a pane.
constexpr int32_t kBevel = 3;

plat::Rect Deflated(const plat::Rect& r, int32_t by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

}  // namespace

bool VSplitPaneView::SetSize(int32_t width, int32_t height) {
  StoreSize(width, height);
  return true;
}

// A value below kInitialMinimum is ignored, and that axis keeps its present minimum.
void VSplitPaneView::SetMinSize(int32_t width, int32_t height) {
  if (width >= kInitialMinimum) min_width_ = width;
  if (height >= kInitialMinimum) min_height_ = height;
}

// Only a root places itself; a pane with a parent keeps the position it was given.
bool VSplitPaneView::Layout() {
  if (!GetParent()) SetPosition(0, 0);
  return true;
}

// The pane resizes itself, so the child argument is ignored. Along the parent's axis, the parent
// is asked to grow only by what its own spare room cannot cover: with 300 of extent, a minimum of
// 260 and a growth of 60, it asks for 20. Across the axis, it is asked for whatever exceeds its
// present extent.
plat::Rect VSplitPaneView::ResizeBy(VSplitPaneBase*, int32_t dx, int32_t dy) {
  VSplitPane* parent = GetParent();
  if (!parent) return {};
  // A pane entering the tree has no size yet and asks for nothing beyond its growth.
  const int32_t saved_width = min_width_;
  const int32_t saved_height = min_height_;
  if (GetWidth() == 0 && GetHeight() == 0) min_width_ = min_height_ = 0;

  plat::Rect result;
  const plat::Size room = FreeRoom();
  const int32_t grow_along = parent->AlongExtent(dx, dy);
  const int32_t parent_cross = parent->CrossExtent(parent->GetWidth(), parent->GetHeight());
  const int32_t cross_excess =
      std::max(0, parent->CrossExtent(GetWidth() + dx, GetHeight() + dy) - parent_cross);
  if (parent->AlongExtent(room.cx, room.cy) >= grow_along &&
      parent->CrossExtent(room.cx, room.cy) >= cross_excess) {
    const auto [parent_min_width, parent_min_height] = parent->GetMinSize();
    const int32_t parent_room = parent->AlongExtent(parent->GetWidth(), parent->GetHeight()) -
                                parent->AlongExtent(parent_min_width, parent_min_height);
    plat::Size growth{0, 0};
    parent->SetAlong(growth, std::max(0, grow_along - parent_room));
    parent->SetCross(growth, cross_excess);
    const int32_t old_width = GetWidth();
    const int32_t old_height = GetHeight();
    // The call below passes only the parent's own growth, so the pane's new size must already be
    // stored. An empty result puts the old size back.
    StoreSize(old_width + dx, old_height + dy);
    result = parent->ResizeBy(this, growth.cx, growth.cy);
    if (result.is_empty()) StoreSize(old_width, old_height);
  }
  // The minimums may have been zeroed above, so they are restored on success and failure alike.
  min_width_ = saved_width;
  min_height_ = saved_height;
  return result;
}

// If the parent already runs along the needed axis, the new pane simply becomes a sibling.
// Otherwise this pane is wrapped in a new split first, and the new pane is inserted beside it
// there.
plat::Rect VSplitPaneView::InsertAt(Owned& pane, int32_t side) {
  if (!pane) return {};
  const plat::Size room = FreeRoom();
  if ((side == kTop || side == kBottom) && room.cy < min_height_) return {};
  if ((side == kLeft || side == kRight) && room.cx < min_width_) return {};
  const bool side_by_side = side == kLeft || side == kRight;
  const bool before = side == kLeft || side == kTop;
  const int32_t needed = side_by_side ? kSideBySide : kStacked;

  VSplitPane* parent = GetParent();
  if (parent && parent->GetOrientation() == needed) {
    return before ? parent->InsertChildBefore(pane, this) : parent->InsertChildAfter(pane, this);
  }

  // A new split of the needed kind takes this pane's place, with this pane as its only child.
  Owned split = Create(side_by_side ? "VE" : "HO");
  // Ownership of the split moves on below, so a plain pointer is kept to reach it. It takes over
  // position, size and weight to fill exactly this pane's place.
  VSplitPaneBase* wrapper = split.get();
  wrapper->SetPosition(GetX(), GetY());
  wrapper->StoreSize(GetWidth(), GetHeight());
  wrapper->SetWeight(GetWeight());
  Owned self;
  Owned* root_slot = GetRootSlot();
  if (parent) {
    if (parent->ReplaceChild(this, split, false, &self).is_empty()) return {};
  } else if (root_slot) {
    // This pane must be moved out before the slot is overwritten; otherwise the assignment would
    // destroy the object whose method is running.
    self = std::move(*root_slot);
    *root_slot = std::move(split);
    wrapper->SetRootSlot(root_slot);
  } else {
    return {};
  }
  // As the only child it has the whole split to itself; its former weight lives on in the wrapper.
  self->SetWeight(1.0);
  wrapper->AddChild(std::move(self));
  const plat::Rect result =
      before ? wrapper->InsertChildBefore(pane, this) : wrapper->InsertChildAfter(pane, this);
  if (!result.is_empty()) return result;

  // Nothing changes after all: this pane takes its place back from the new split.
  Owned unwrapped;
  wrapper->RemovePane(this, false, &unwrapped);
  // The wrapper still holds the weight this pane had before, for example 0.4, while the pane's own
  // was set to 1.0.
  unwrapped->SetWeight(wrapper->GetWeight());
  if (parent) {
    parent->ReplaceChild(wrapper, unwrapped, true, nullptr);
  } else {
    // SetParent clears the slot once a pane gets a parent, so it is set again here. The assignment
    // that follows destroys the wrapper.
    unwrapped->SetRootSlot(root_slot);
    *root_slot = std::move(unwrapped);
  }
  return {};
}

void VSplitPaneView::DestroyViews() {
  for (const STabItem& tab : tabs_) {
    if (tab.view) tab.view->destroy();
  }
  // The tabs must not outlive the destroyed views, and with current_ at -1 GetView returns null.
  tabs_.clear();
  current_ = -1;
}

// Before the first Draw there is no client area yet, so the rectangle inside the bevel stands in
// for it.
plat::Rect VSplitPaneView::HitRect() const {
  return client_.is_empty() ? Deflated(GetRect(), kBevel) : client_;
}

// In a rectangle 200 wide and 100 high, the point (20, 50) gives c = 10; 50 lies above 10 and
// below 90, so the side is kLeft. At (180, 50) c is 90, neither test holds, and the side is
// kRight.
int32_t VSplitPaneView::GetDropSide(plat::Point point) const {
  const plat::Rect r = HitRect();
  const double height = r.height();
  const double width = r.width();
  const double dy = point.y - r.top;
  // The two diagonals cut the rectangle into four triangles.
  const double c = width > 0 ? height / width * (point.x - r.left) : 0.0;
  if (dy > c) return dy < height - c ? kLeft : kBottom;
  return dy < height - c ? kTop : kRight;
}

void VSplitPaneView::Activate() {
  plat::fw::View* view = GetView();
  if (!view) return;
  if (plat::fw::FrameWnd* frame = view->parent_frame()) frame->set_active_view(view, true);
}

// The new tab becomes the current one; its header stays empty, and so cannot be hit, until Draw
// lays it out.
void VSplitPaneView::AddView(plat::fw::View* view) {
  tabs_.push_back({view, {}});
  current_ = static_cast<int32_t>(tabs_.size()) - 1;
}

plat::fw::View* VSplitPaneView::GetView() const {
  return current_ >= 0 ? tabs_[static_cast<size_t>(current_)].view : nullptr;
}

// Looks at the current tab only and wants the very same class, so a derived class does not match.
// FindPaneByViewWindow searches all tabs instead.
VSplitPaneBase* VSplitPaneView::FindPaneByViewClass(const plat::fw::RuntimeClass& view_class) {
  const plat::fw::View* view = GetView();
  return view && &view->runtime_class() == &view_class ? this : nullptr;
}

VSplitPaneBase* VSplitPaneView::FindPaneByViewWindow(plat::Handle window) {
  for (const STabItem& tab : tabs_) {
    if (tab.view && tab.view->handle() == window) return this;
  }
  return nullptr;
}

VSplitPaneBase* VSplitPaneView::PaneAtPoint(plat::Point point) {
  return HitRect().contains(point) ? this : nullptr;
}

void VSplitPaneView::CollectViews(std::vector<plat::fw::View*>& views) const {
  for (const STabItem& tab : tabs_) views.push_back(tab.view);
}

void VSplitPaneView::CollectPanes(std::vector<VSplitPaneBase*>& panes) { panes.push_back(this); }

bool VSplitPaneView::HasView(const plat::fw::View* view) const {
  return std::any_of(tabs_.begin(), tabs_.end(),
                     [view](const STabItem& tab) { return tab.view == view; });
}

// A hit on the tab that is already current returns an empty rectangle, so nothing is repainted.
plat::Rect VSplitPaneView::SelectTabAt(plat::Point point) {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (static_cast<int32_t>(i) == current_ || !tabs_[i].header.contains(point)) continue;
    current_ = static_cast<int32_t>(i);
    return GetRect();
  }
  return {};
}

// ---------------------------------------------------------------- drawing

void VSplitPaneView::Draw(plat::gfx::DeviceContext& dc, const plat::Rect&) {
  using namespace plat::gfx;
  // A focus rectangle drawn twice in the same place cancels itself out, so the old tracker has to
  // be erased before anything is painted over it.
  if (!tracker_.is_empty()) {
    dc.draw_focus_rect(tracker_);
    tracker_ = {};
  }
  const int32_t saved = dc.save();
  if (auto font = stock_font(stock::DefaultGuiFont)) dc.select_font(*font);
  const int32_t strip = dc.text_extent(kTabHeightText).cy + 2;

  const plat::Rect pane = GetRect();
  plat::Rect bevel = pane;
  // Only two or more tabs need a strip: with a pane bottom of 200 and a strip of 16, the bevel
  // ends at 184 and the client area at 181.
  if (tabs_.size() >= 2) bevel.bottom -= strip;
  dc.draw_3d_rect(bevel, system_color(sys_color::Light3d), system_color(sys_color::DkShadow3d));
  dc.draw_3d_rect(Deflated(bevel, 1), system_color(sys_color::BtnHighlight),
                  system_color(sys_color::BtnShadow));
  dc.draw_3d_rect(Deflated(bevel, 2), system_color(sys_color::BtnFace),
                  system_color(sys_color::BtnFace));
  client_ = Deflated(bevel, kBevel);

  if (tabs_.size() == 1) {
    tabs_.front().header = {};
    if (tabs_.front().view && tabs_.front().view->has_window()) {
      plat::ui::move_window(tabs_.front().view->handle(), client_, true);
    }
  } else if (tabs_.size() >= 2) {
    dc.fill_solid_rect({pane.left, bevel.bottom, pane.right, pane.bottom},
                       system_color(sys_color::BtnFace));
    dc.set_bk_mode(BkMode::Transparent);
    dc.set_text_color(system_color(sys_color::MenuText));
    // Headers follow each other without gaps: titles 40 and 60 wide give headers of 48 and 68, at
    // offsets 1 and 49 from the pane's left edge. Each starts 3 above the strip, level with the
    // bottom of the client area.
    int32_t left = pane.left + 1;
    for (size_t i = 0; i < tabs_.size(); ++i) {
      STabItem& tab = tabs_[i];
      const plat::Handle window = tab.view ? tab.view->handle() : plat::kNullHandle;
      const std::string title = window ? plat::ui::window_text(window) : std::string();
      const int32_t width = dc.text_extent(title).cx + 8;
      tab.header = {left, bevel.bottom - 3, left + width, pane.bottom};
      plat::Rect edge = tab.header;
      const bool current = static_cast<int32_t>(i) == current_;
      dc.draw_edge(edge, current ? edge::Raised : edge::Etched, edge_side::Rect);
      dc.text_out({tab.header.left + 2, tab.header.top + 2}, title);
      left += width;
      if (!window) continue;
      if (current) {
        plat::ui::move_window(window, client_, true);
        plat::ui::show_window(window, plat::ui::sw::kShow);
      } else {
        // Hidden views are moved as well, so they already have the right size when their tab is
        // selected.
        plat::ui::move_window(window, client_, false);
        plat::ui::show_window(window, plat::ui::sw::kHide);
      }
    }
  }
  dc.restore(saved);
}

// Erases the previous outline by drawing it again, then draws one for the present rectangle.
// During a drag client_ still holds the area of the last Draw, so a pane whose inner area equals
// it gets no outline.
void VSplitPaneView::DrawTracker(plat::gfx::DeviceContext& dc) {
  if (!tracker_.is_empty()) dc.draw_focus_rect(tracker_);
  tracker_ = {};
  const plat::Rect outline = Deflated(GetRect(), kBevel);
  if (outline == client_) return;
  dc.draw_focus_rect(outline);
  tracker_ = outline;
}

// ---------------------------------------------------------------- record

void VSplitPaneView::Write(VObjectStreamer& stream) {
  // Only views that keep a record are stored; the current tab is counted among them.
  std::vector<IStreamView*> stored;
  int32_t current = -1;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    auto* view = dynamic_cast<IStreamView*>(tabs_[i].view);
    if (!view) continue;
    // The index is renumbered: if the second of three tabs keeps no record, current tab 2 is
    // stored as 1. A current tab that is not stored itself leaves -1.
    if (static_cast<int32_t>(i) == current_) current = static_cast<int32_t>(stored.size());
    stored.push_back(view);
  }
  // The pane's own version comes first and WriteBase adds another for the base; Read expects both.
  stream.WriteByte(kRecordVersion);
  WriteBase(stream);
  stream.WriteInt(static_cast<int32_t>(stored.size()));
  for (IStreamView* view : stored) stream.WriteView(*view);
  stream.WriteInt(current);
}

void VSplitPaneView::Read(VObjectStreamer& stream) {
  ReadVersion(stream);
  ReadBase(stream);
  tabs_.clear();
  current_ = -1;
  int32_t count = 0;
  stream.ReadInt(count);
  // The current index follows the views in the record, so they are collected first and become tabs
  // only once it is known.
  std::vector<plat::fw::View*> views;
  for (int32_t i = 0; i < count; ++i) {
    IStreamView* read = nullptr;
    stream.ReadView(read);
    views.push_back(dynamic_cast<plat::fw::View*>(read));
  }
  int32_t current = -1;
  stream.ReadInt(current);
  // A view read without a window of its own (a stream that only scans the record) gets no tab.
  for (size_t i = 0; i < views.size(); ++i) {
    if (!views[i]) continue;
    // Skipped views shift the index: with the first of three missing, a stored 2 becomes tab 1. If
    // the current view itself is missing, current_ stays -1.
    if (static_cast<int32_t>(i) == current) current_ = static_cast<int32_t>(tabs_.size());
    tabs_.push_back({views[i], {}});
  }
}
