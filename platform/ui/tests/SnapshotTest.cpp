// The composed picture of a window, pixel for pixel: a few window layouts (a frame with a menu
// bar, scroll bars and overlapping children, a frameless pop-up whose child runs past its edge,
// a bordered child composed alone) give the pictures they always gave, and a picture composed
// into one made before (the presenter's reuse) is the same as a new one.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/WindowScroll.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

// FNV-1a over the size and the pixels: a picture's fingerprint.
uint64_t fingerprint(const gfx::Bitmap& picture) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFFu;
      h *= 1099511628211ull;
    }
  };
  mix(static_cast<uint32_t>(picture.width()));
  mix(static_cast<uint32_t>(picture.height()));
  for (int32_t y = 0; y < picture.height(); ++y) {
    const uint32_t* row = picture.scanline(y);
    for (int32_t x = 0; x < picture.width(); ++x) mix(row[x] & 0xFFFFFFu);
  }
  return h;
}

class SnapshotTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Each window paints a pattern of its own: stripes in a colour of its handle's order.
    handler = [this](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
      if (m != msg::kPaint) return std::nullopt;
      PaintStruct ps = begin_paint(h);
      Rect r = client_rect(h);
      const Color base = rgb(static_cast<uint8_t>(40 * (order_[h] % 6)), 90, 200);
      ps.dc->fill_rect(r, gfx::Brush::solid(base));
      for (int32_t y = r.top; y < r.bottom; y += 6)
        ps.dc->fill_rect({r.left, y, r.right, y + 2}, gfx::Brush::solid(rgb(250, 250, 0)));
      end_paint(h, ps);
      return 0;
    };
    if (!find_class("Button", nullptr)) {
      WindowClass c;
      c.name = "Button";
      c.background = rgb(10, 200, 10);
      register_class(c);
    }
  }
  // Windows without texts, so that the pictures do not hang on the faces installed.
  Handle make(Handle parent, Rect r, uint32_t style, const char* class_name = kClassName) {
    WindowSpec window_spec;
    window_spec.class_name = class_name;
    window_spec.style = style;
    window_spec.rect = r;
    window_spec.parent = parent;
    Handle h = create_window(std::move(window_spec));
    order_[h] = static_cast<int>(order_.size());
    return h;
  }
  // A frame with a menu bar of two (untitled) menus, both scroll bars, a group box behind a
  // child that overlaps another and runs past the client area's right edge.
  Handle make_frame(Rect r) {
    Handle top =
        make(kNullHandle, r, ws::kOverlappedWindow | ws::kVScroll | ws::kHScroll | ws::kVisible);
    auto bar = std::make_unique<menu::Menu>();
    bar->append_popup(menu::kString, std::make_unique<menu::Menu>(), "");
    bar->append_popup(menu::kString | menu::kGrayed, std::make_unique<menu::Menu>(), "");
    set_menu(top, std::move(bar));
    Handle a = make(top, {10, 10, 120, 90}, ws::kChild | ws::kVisible | ws::kBorder);
    make(top, {60, 40, 400, 120}, ws::kChild | ws::kVisible);
    make(top, {5, 5, 200, 150}, ws::kChild | ws::kVisible | res::style::kGroupBox, "Button");
    make(a, {20, 20, 300, 50}, ws::kChild | ws::kVisible);
    make(top, {0, 0, 30, 30}, ws::kChild);  // hidden: not in the picture
    return top;
  }

 private:
  // Each window's place in the order of making, whatever handles the process gave before.
  std::map<Handle, int> order_;
};

TEST_F(SnapshotTest, LayoutsComposeToTheirKnownPictures) {
  Handle frame = make_frame({100, 100, 420, 330});
  Handle inactive = make_frame({50, 60, 290, 230});
  Handle popup = make(kNullHandle, {0, 0, 160, 120}, ws::kPopup | ws::kVisible);
  make(popup, {100, 70, 260, 200}, ws::kChild | ws::kVisible | ws::kBorder);
  Handle bordered = make(popup, {5, 5, 80, 60}, ws::kChild | ws::kVisible | ws::kBorder);
  set_active_window(frame);
  pump_pending();
  struct Case {
    const char* name;
    Handle window;
    uint64_t fingerprint;
  };
  for (const Case& c : {Case{"active frame", frame, 0x3a81014b1e6a54daull},
                        Case{"inactive frame", inactive, 0x8470dbb7405191a9ull},
                        Case{"pop-up", popup, 0xd650eb37e0f136f9ull},
                        Case{"bordered child", bordered, 0xed64158ba4cdc853ull}}) {
    auto picture = compose_window(c.window);
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(fingerprint(*picture), c.fingerprint) << c.name;
  }
}

TEST_F(SnapshotTest, APictureComposedAgainIntoAnOldOneIsTheSameAsANewOne) {
  Handle frame = make_frame({0, 0, 300, 220});
  Handle popup = make(kNullHandle, {0, 0, 300, 220}, ws::kPopup | ws::kVisible);
  make(popup, {200, 150, 400, 300}, ws::kChild | ws::kVisible);
  Handle empty = make(kNullHandle, {0, 0, 300, 0}, ws::kPopup | ws::kVisible);
  set_active_window(frame);
  pump_pending();
  for (Handle h : {frame, popup, empty}) {
    auto fresh = compose_window(h);
    ASSERT_TRUE(fresh);
    // An old picture of another content, as the presenter keeps from before.
    auto old = gfx::Bitmap::create_filled(fresh->size(), rgb(1, 2, 3));
    gfx::Bitmap* kept = old.get();
    auto again = compose_window(h, std::move(old));
    ASSERT_TRUE(again);
    EXPECT_EQ(again.get(), kept) << "the old picture is written again";
    EXPECT_TRUE(again->same_pixels(*fresh)) << h;
    // A picture someone else still holds, or of another size, is left as it is.
    auto held = compose_window(h, again);
    EXPECT_NE(held.get(), again.get());
    EXPECT_TRUE(held->same_pixels(*fresh));
    auto small = compose_window(h, gfx::Bitmap::create({3, 3}));
    EXPECT_TRUE(small->same_pixels(*fresh));
  }
  // After a change, the reused picture shows the change and nothing of before.
  auto before = compose_window(frame);
  move_window(frame, {0, 0, 300, 220});
  set_active_window(popup);
  pump_pending();
  auto fresh = compose_window(frame);
  EXPECT_FALSE(fresh->same_pixels(*before));
  EXPECT_TRUE(compose_window(frame, std::move(before))->same_pixels(*fresh));
}

TEST_F(SnapshotTest, AWindowResizedStepByStepShowsWhatAFreshOneDrawsAtItsSize) {
  // Each window paints stripes across and down its client area in a colour of its role: a pixel
  // kept at the wrong place after a resize shows against a window drawn fresh at that size.
  std::map<Handle, int> role;
  handler = [&role](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m != msg::kPaint) return std::nullopt;
    PaintStruct ps = begin_paint(h);
    const Rect r = client_rect(h);
    const int k = role[h];
    ps.dc->fill_rect(r, gfx::Brush::solid(rgb(static_cast<uint8_t>(50 * k), 90, 200)));
    for (int32_t y = 0; y < r.bottom; y += 6)
      ps.dc->fill_rect({0, y, r.right, y + 2}, gfx::Brush::solid(rgb(250, 250, 0)));
    for (int32_t x = 0; x < r.right; x += 10)
      ps.dc->fill_rect({x, 0, x + 3, r.bottom}, gfx::Brush::solid(rgb(250, 0, 40 * k)));
    end_paint(h, ps);
    return 0;
  };
  // A frame with scroll bars, a fixed child, and a pane (holding a view) that its layout sizes
  // to the client area, as a report frame sizes its panes.
  struct Layout {
    Handle frame, pane, view;
  };
  const auto lay_out = [](const Layout& l) {
    const Rect c = client_rect(l.frame);
    move_window(l.pane, {20, 10, std::max(c.right - 4, 21), std::max(c.bottom - 6, 11)});
    const Rect p = client_rect(l.pane);
    move_window(l.view, {3, 4, std::max(p.right - 3, 4), std::max(p.bottom - 9, 5)});
  };
  const auto make_layout = [&](Rect r) {
    Layout l;
    l.frame = make(kNullHandle, r, ws::kOverlappedWindow | ws::kVScroll | ws::kVisible);
    l.pane = make(l.frame, {20, 10, 40, 40}, ws::kChild | ws::kVisible | ws::kBorder);
    l.view = make(l.pane, {3, 4, 10, 10}, ws::kChild | ws::kVisible);
    const Handle fixed = make(l.frame, {2, 2, 15, 70}, ws::kChild | ws::kVisible);
    role[l.frame] = 1;
    role[l.pane] = 2;
    role[l.view] = 3;
    role[fixed] = 4;
    lay_out(l);
    return l;
  };
  const Rect final_rect{0, 0, 330, 250};
  // While its frame settles and as a person drags its edge: larger, smaller, wider and lower
  // (within twice the first size, the room a surface keeps).
  const Rect steps[] = {{0, 0, 300, 220}, {0, 0, 340, 240}, {0, 0, 320, 260}, {0, 0, 360, 200},
                        {0, 0, 250, 180}, {0, 0, 380, 280}, {0, 0, 120, 90},  final_rect};
  Layout resized = make_layout(steps[0]);
  pump_pending();
  std::shared_ptr<gfx::Bitmap> picture = compose_window(resized.frame);
  // The view's surface moves once at most, when it first grows past the size it was made at.
  const uint32_t* view_pixels = window_surface(resized.view)->data();
  int moves = 0;
  for (const Rect& r : steps) {
    move_window(resized.frame, r);
    lay_out(resized);
    pump_pending();
    picture = compose_window(resized.frame, std::move(picture));
    const uint32_t* now = window_surface(resized.view)->data();
    moves += now != view_pixels;
    view_pixels = now;
  }
  EXPECT_LE(moves, 1) << "the view's surface was made again for each size";

  Layout fresh = make_layout(final_rect);
  pump_pending();
  set_active_window(fresh.frame);
  pump_pending();
  std::shared_ptr<gfx::Bitmap> fresh_picture = compose_window(fresh.frame);
  set_active_window(resized.frame);
  pump_pending();
  picture = compose_window(resized.frame, std::move(picture));
  ASSERT_EQ(picture->size(), fresh_picture->size());
  EXPECT_TRUE(picture->same_pixels(*fresh_picture));
  EXPECT_TRUE(window_surface(resized.view)->same_pixels(*window_surface(fresh.view)));
}

TEST_F(SnapshotTest, WhatAChildMovedWithoutARedrawLeavesShowsTheParentsPainting) {
  // The parent never painted what its child covered; a child moved away without a redraw (as a
  // pane's layout moves its view) leaves that part to be seen, which shows the parent's painting
  // as a frame made with the child in its new place does.
  std::map<Handle, int> role;
  handler = [&role](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m != msg::kPaint) return std::nullopt;
    PaintStruct ps = begin_paint(h);
    const Rect r = client_rect(h);
    ps.dc->fill_rect(r, gfx::Brush::solid(rgb(static_cast<uint8_t>(60 * role[h]), 90, 200)));
    for (int32_t y = 0; y < r.bottom; y += 6)
      ps.dc->fill_rect({0, y, r.right, y + 2}, gfx::Brush::solid(rgb(250, 250, 0)));
    end_paint(h, ps);
    return 0;
  };
  const Rect first{10, 10, 110, 90}, last{70, 40, 170, 120};
  const auto make_frame = [&](const Rect& child_rect, Handle* child) {
    const Handle frame = make(kNullHandle, {0, 0, 220, 170}, ws::kOverlappedWindow | ws::kVisible);
    *child = make(frame, child_rect, ws::kChild | ws::kVisible);
    role[frame] = 1;
    role[*child] = 2;
    return frame;
  };
  Handle moved_child = kNullHandle, fresh_child = kNullHandle;
  const Handle moved = make_frame(first, &moved_child);
  pump_pending();
  compose_window(moved);
  move_window(moved_child, last, false);
  pump_pending();
  const Handle fresh = make_frame(last, &fresh_child);
  pump_pending();
  set_active_window(moved);
  pump_pending();
  const std::shared_ptr<gfx::Bitmap> picture = compose_window(moved);
  set_active_window(fresh);
  pump_pending();
  const std::shared_ptr<gfx::Bitmap> fresh_picture = compose_window(fresh);
  ASSERT_EQ(picture->size(), fresh_picture->size());
  EXPECT_TRUE(picture->same_pixels(*fresh_picture));
}

TEST_F(SnapshotTest, WhatAChildLeavesUncoveredShowsNothingOfWhatTheMemoryHeldBefore) {
  // A window's surface is made in memory that is not cleared first (another picture's, given
  // back): the part its child covers holds whatever was there until the child leaves it, hidden,
  // moved without a redraw, made smaller or destroyed. Then it shows what a frame made without
  // the child there shows.
  std::map<Handle, int> role;
  handler = [&role](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m != msg::kPaint) return std::nullopt;
    PaintStruct ps = begin_paint(h);
    const Rect r = client_rect(h);
    ps.dc->fill_rect(r, gfx::Brush::solid(rgb(static_cast<uint8_t>(70 * role[h]), 90, 200)));
    for (int32_t y = 0; y < r.bottom; y += 5)
      ps.dc->fill_rect({0, y, r.right, y + 2}, gfx::Brush::solid(rgb(250, 250, 0)));
    end_paint(h, ps);
    return 0;
  };
  const Rect covering{0, 0, 180, 120};  // the first rows of the frame's surface, nearly whole
  struct Case {
    const char* name;
    void (*leave)(Handle child);
    Rect left_at;  // where a frame made afresh has the child; empty for none
  };
  const Case cases[] = {
      {"hidden", [](Handle c) { show_window(c, sw::kHide); }, Rect{}},
      {"moved without a redraw",
       [](Handle c) {
         move_window(c, {150, 90, 200, 130}, false);
       },
       Rect{150, 90, 200, 130}},
      {"made smaller",
       [](Handle c) {
         move_window(c, {0, 0, 20, 15});
       },
       Rect{0, 0, 20, 15}},
      {"destroyed", [](Handle c) { destroy_window(c); }, Rect{}},
  };
  const auto make_frame = [&](const Rect& child_rect) {
    const Handle frame = make(kNullHandle, {0, 0, 220, 170}, ws::kOverlappedWindow | ws::kVisible);
    role[frame] = 1;
    if (!child_rect.is_empty()) role[make(frame, child_rect, ws::kChild | ws::kVisible)] = 2;
    return frame;
  };
  for (const Case& c : cases) {
    // Memory another picture held, given back for the next one.
    gfx::Bitmap::create_filled({220, 170}, rgb(1, 2, 3)).reset();
    const Handle frame = make_frame(covering);
    const Handle child = children_of(frame).front();
    set_active_window(frame);
    pump_pending();
    compose_window(frame);
    c.leave(child);
    pump_pending();
    const Handle fresh = make_frame(c.left_at);
    set_active_window(fresh);
    pump_pending();
    const std::shared_ptr<gfx::Bitmap> fresh_picture = compose_window(fresh);
    set_active_window(frame);
    pump_pending();
    const std::shared_ptr<gfx::Bitmap> picture = compose_window(frame);
    ASSERT_EQ(picture->size(), fresh_picture->size()) << c.name;
    EXPECT_TRUE(picture->same_pixels(*fresh_picture)) << c.name;
    destroy_window(frame);
    destroy_window(fresh);
  }
}

}  // namespace
}  // namespace plat::ui::test
