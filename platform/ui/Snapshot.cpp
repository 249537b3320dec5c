#include "platform/ui/Snapshot.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/SystemColors.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiState.h"
#include "platform/ui/WindowScroll.h"

namespace plat::ui {

namespace {

// Where a composition goes: a picture, or a screen's 32-bit pixels written as the picture's
// would be once converted (ScreenImage). Coordinates are the window's; a screen holds the part
// from `origin` on, and nothing outside `bounds` is written.
class Canvas {
 public:
  explicit Canvas(const std::shared_ptr<gfx::Bitmap>& picture)
      : picture_(picture), bounds_(picture->rect()) {}
  Canvas(const ScreenImage& screen, Point origin, const Rect& window)
      : screen_(screen),
        origin_(origin),
        bounds_(Rect::from_origin(origin, screen.size).intersected(window)) {}

  const Rect& bounds() const { return bounds_; }
  // The picture device contexts draw into; null for a screen.
  const std::shared_ptr<gfx::Bitmap>& picture() const { return picture_; }

  // Fills by rows: the pixel stored for the colour is worked out once for the whole area.
  void fill(const Rect& r, const Rect& clip, Color c) {
    const Rect area = r.intersected(clip).intersected(bounds_);
    if (area.is_empty()) return;
    const uint32_t pixel = picture_ ? picture_->storable(c) : on_screen(c & 0xFFFFFFu);
    for (int32_t y = area.top; y < area.bottom; ++y)
      std::fill_n(row(y) + area.left - left_of_row(), area.width(), pixel);
  }

  void copy(const gfx::Bitmap& source, Point at, const Rect& clip) {
    const Rect area = Rect::from_origin(at, source.size()).intersected(clip).intersected(bounds_);
    if (area.is_empty()) return;
    for (int32_t y = area.top; y < area.bottom; ++y) {
      const uint32_t* from = source.scanline(y - at.y) + (area.left - at.x);
      uint32_t* to = row(y) + area.left - left_of_row();
      if (picture_ || !screen_.swapped) {
        std::copy_n(from, area.width(), to);
      } else {
        to_swapped_screen(from, to, area.width(), screen_.top);
      }
    }
  }

 private:
  uint32_t on_screen(uint32_t p) const {
    if (!screen_.swapped) return p;
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu) | screen_.top;
  }
  uint32_t* row(int32_t y) {
    if (picture_) return picture_->scanline(y);
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(screen_.pixels) +
                                       static_cast<ptrdiff_t>(y - origin_.y) * screen_.pitch);
  }
  int32_t left_of_row() const { return picture_ ? 0 : origin_.x; }

  std::shared_ptr<gfx::Bitmap> picture_;
  ScreenImage screen_;
  Point origin_;
  Rect bounds_;
};

void fill(Canvas& target, const Rect& r, const Rect& clip, Color c) { target.fill(r, clip, c); }

// Fills r except the hole: the bands above and below it and the parts beside it.
void fill_around(Canvas& target, const Rect& r, const Rect& hole, const Rect& clip, Color c) {
  Rect inside = hole.intersected(r);
  if (inside.is_empty()) return fill(target, r, clip, c);
  fill(target, {r.left, r.top, r.right, inside.top}, clip, c);
  fill(target, {r.left, inside.top, inside.left, inside.bottom}, clip, c);
  fill(target, {inside.right, inside.top, r.right, inside.bottom}, clip, c);
  fill(target, {r.left, inside.bottom, r.right, r.bottom}, clip, c);
}

void copy(Canvas& target, const gfx::Bitmap& source, Point at, const Rect& clip) {
  target.copy(source, at, clip);
}

using detail::drawn_cover;
using detail::surface_cover;

void draw_caption_text(const std::shared_ptr<gfx::Bitmap>& target, const std::string& text, Rect r,
                       const Rect& clip, Color color) {
  if (text.empty()) return;
  gfx::DeviceContext dc(target);
  dc.set_system_clip(gfx::Region(clip));
  gfx::Font font;
  font.face = "Tahoma";
  font.height = -11;
  font.weight = gfx::font_weight::Bold;
  dc.select_font(font);
  dc.set_text_color(color);
  dc.set_bk_mode(gfx::BkMode::Transparent);
  r.left += 4;
  namespace f = gfx::draw_text_flag;
  dc.draw_text(text, r, f::SingleLine | f::VCenter | f::NoPrefix | f::EndEllipsis);
}

gfx::Font menu_font() {
  gfx::Font font;
  font.face = "Tahoma";
  font.height = -11;
  return font;
}

// The menu bar's items side by side from the bar's left edge: the picture and the hit test
// place them alike.
std::vector<MenuBarItem> layout_menu_bar(const std::shared_ptr<gfx::Bitmap>& scratch,
                                         const menu::Menu& bar, Rect r) {
  gfx::DeviceContext dc(scratch);
  dc.select_font(menu_font());
  namespace f = gfx::draw_text_flag;
  std::vector<MenuBarItem> items;
  int32_t x = r.left + 6;
  for (int i = 0; i < bar.count() && x < r.right; ++i) {
    const menu::MenuItem* item = bar.item_at(i);
    if (!item || item->is_separator()) continue;
    Rect measure{x, r.top, r.right, r.bottom};
    dc.draw_text(item->text, measure, f::SingleLine | f::VCenter | f::CalcRect);
    items.push_back({i, Rect{x - 6, r.top, x + measure.width() + 8, r.bottom}});
    x += measure.width() + 14;
  }
  return items;
}

// The menu bar's item texts side by side, '&' underlining the next letter as on screen.
void draw_menu_bar(const std::shared_ptr<gfx::Bitmap>& target, const menu::Menu& bar, Rect r,
                   const Rect& clip) {
  std::vector<MenuBarItem> items = layout_menu_bar(target, bar, r);
  gfx::DeviceContext dc(target);
  dc.set_system_clip(gfx::Region(clip));
  dc.select_font(menu_font());
  dc.set_bk_mode(gfx::BkMode::Transparent);
  namespace f = gfx::draw_text_flag;
  for (const MenuBarItem& placed : items) {
    const menu::MenuItem* item = bar.item_at(placed.index);
    bool grey = (item->flags & menu::kGrayed) != 0;
    dc.set_text_color(
        gfx::system_color(grey ? gfx::sys_color::GrayText : gfx::sys_color::MenuText));
    Rect cell{placed.rect.left + 6, r.top, placed.rect.right - 8, r.bottom};
    dc.draw_text(item->text, cell, f::SingleLine | f::VCenter);
  }
}

Rect menu_bar_strip(const detail::WindowData& w) {
  if ((w.style & ws::kChild) != 0 || !w.menu || w.menu->empty()) return {};
  Rect in = detail::frame_insets(w);
  int32_t top = in.left + ((w.style & ws::kCaption) == ws::kCaption ? 19 : 0);
  return Rect{in.left, top, w.rect.width() - in.left, detail::client_area_in_window(w).top};
}

Rect close_box(const detail::WindowData& w) {
  if ((w.style & ws::kCaption) != ws::kCaption || (w.style & ws::kSysMenu) == 0) return {};
  Rect in = detail::frame_insets(w);
  int32_t right = w.rect.width() - in.left - 2;
  Rect box{right - 16, in.left + 2, right, in.left + 2 + 14};
  return box.left > in.left ? box : Rect{};
}

// The close box: a raised button face with a cross.
void draw_close_box(Canvas& target, const Rect& box, const Rect& clip) {
  using gfx::system_color;
  namespace sc = gfx::sys_color;
  fill(target, box, clip, system_color(sc::BtnFace));
  Color cross = system_color(sc::BtnText);
  int32_t side = std::min(box.width(), box.height()) - 8;
  int32_t x0 = box.left + (box.width() - side) / 2;
  int32_t y0 = box.top + (box.height() - side) / 2;
  for (int32_t i = 0; i < side; ++i) {
    for (int32_t d = 0; d < 2; ++d) {
      Rect a{x0 + i + d, y0 + i, x0 + i + d + 1, y0 + i + 1};
      Rect b{x0 + side - 1 - i + d, y0 + i, x0 + side - i + d, y0 + i + 1};
      fill(target, a, clip, cross);
      fill(target, b, clip, cross);
    }
  }
}

bool is_group_box(const detail::WindowData& w) {
  if ((w.style & ws::kChild) == 0 || !w.cls || (w.style & 0xFu) != res::style::kGroupBox) {
    return false;
  }
  const std::string& name = w.cls->info.name;
  return name.size() == 6 && std::equal(name.begin(), name.end(), "button", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Draws the window's frame (border, caption, menu bar, scroll bars) with its top-left corner at
// `at` in the target, within clip. Texts are drawn through a device context, into the picture.
void draw_frame(detail::WindowData& w, Canvas& target, Point at, const Rect& clip) {
  using gfx::system_color;
  namespace sc = gfx::sys_color;
  const std::shared_ptr<gfx::Bitmap>& picture = target.picture();
  Rect whole = Rect::from_origin(at, w.rect.size());
  Rect in = detail::frame_insets(w);
  Rect client = detail::client_area_in_window(w).translated(at.x, at.y);
  bool active = w.parent == kNullHandle && active_window() == w.handle;
  // The frame: border colour everywhere outside the part of the client area that the surface
  // covers (each pixel is written once), then the bars.
  if (client != whole) {
    fill_around(target, whole, surface_cover(client), clip,
                system_color(active ? sc::ActiveBorder : sc::InactiveBorder));
  }
  int32_t y = whole.top + in.left;
  if ((w.style & ws::kCaption) == ws::kCaption) {
    Rect caption{whole.left + in.left, y, whole.right - in.left, y + 19};
    fill(target, caption, clip, system_color(active ? sc::ActiveCaption : sc::InactiveCaption));
    Rect box = close_box(w);
    if (!box.is_empty()) caption.right = box.left - 2;
    if (picture) {
      draw_caption_text(picture, w.text, caption, clip,
                        system_color(active ? sc::CaptionText : sc::InactiveCaptionText));
    }
    if (!box.is_empty()) draw_close_box(target, box.translated(at.x, at.y), clip);
    y += 19;
  }
  if (y < client.top) {
    Rect bar{whole.left + in.left, y, whole.right - in.left, client.top};
    fill(target, bar, clip, system_color(sc::Menu));
    if (picture && w.menu && (w.style & ws::kChild) == 0)
      draw_menu_bar(picture, *w.menu, bar, clip);
  }
  for (int32_t bar : {sb::kVert, sb::kHorz}) {
    if ((w.style & (bar == sb::kVert ? ws::kVScroll : ws::kHScroll)) == 0) continue;
    ScrollBarLayout layout = detail::scroll_bar_layout(w, bar);
    Point place = at + layout.rect.top_left();
    layout.rect = Rect::from_origin({0, 0}, layout.rect.size());
    if (layout.rect.is_empty()) continue;
    if (Rect::from_origin(place, layout.rect.size()).intersected(clip).is_empty()) continue;
    auto picture_of_bar = gfx::Bitmap::create(layout.rect.size());
    gfx::DeviceContext dc(picture_of_bar);
    layout.paint(dc, detail::scroll_bar_look(w, bar));
    copy(target, *picture_of_bar, place, clip);
  }
  if ((w.style & ws::kVScroll) && (w.style & ws::kHScroll)) {
    // The corner between two bars.
    fill(target,
         {client.right, client.bottom, client.right + ScrollBarLayout::kThickness,
          client.bottom + ScrollBarLayout::kThickness},
         clip, system_color(sc::BtnFace));
  }
}

// Draws the window with its top-left corner at `at` in the target, within clip.
void draw(detail::WindowData& w, Canvas& target, Point at, const Rect& clip) {
  Rect whole = Rect::from_origin(at, w.rect.size());
  Rect client = detail::client_area_in_window(w).translated(at.x, at.y);
  const bool texts = (w.style & ws::kCaption) == ws::kCaption || !menu_bar_strip(w).is_empty();
  const Rect top_band = Rect{whole.left, whole.top, whole.right, client.top}
                            .intersected(whole)
                            .intersected(clip)
                            .intersected(target.bounds());
  if (target.picture() || !texts || top_band.is_empty()) {
    draw_frame(w, target, at, clip);
  } else {
    // On a screen, the rows of the caption and the menu bar are drawn into a picture of their
    // own, where their texts can be drawn, and copied; the rest of the frame straight. The
    // picture is kept for the next band: screens are composed again and again.
    thread_local std::shared_ptr<gfx::Bitmap> kept_band = gfx::Bitmap::create({});
    if (kept_band.use_count() != 1) kept_band = gfx::Bitmap::create({});
    std::shared_ptr<gfx::Bitmap> band = kept_band;
    band->reshape(top_band.size());
    Canvas band_canvas(band);
    const Point offset = top_band.top_left();
    draw_frame(w, band_canvas, at - offset, top_band.translated(-offset.x, -offset.y));
    copy(target, *band, offset, top_band);
    draw_frame(w, target, at, {clip.left, std::max(clip.top, client.top), clip.right, clip.bottom});
  }

  Rect inner = client.intersected(clip);
  if (inner.is_empty()) return;
  // The window's own pixels where its children leave them to be seen (they draw over the rest).
  RectSet shown = detail::shown_part(w, RectSet(inner.translated(-client.left, -client.top)));
  if (!shown.is_empty()) {
    const std::shared_ptr<gfx::Bitmap> surface = detail::ensure_surface(w);
    for (const Rect& r : shown.rects())
      copy(target, *surface, client.top_left(), r.translated(client.left, client.top));
  }
  // Children from the bottom of the z-order up, the group boxes first whatever their place: a
  // group box only frames the controls it holds, which show over it wherever a template lists it.
  for (bool group_boxes : {true, false}) {
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
      detail::WindowData* child = detail::find(*it);
      if (!child || (child->style & ws::kVisible) == 0) continue;
      if (is_group_box(*child) != group_boxes) continue;
      draw(*child, target, client.top_left() + child->rect.top_left(), inner);
    }
  }
}

}  // namespace

// Eight pixels at a time where the processor has the vectors for them (a screen's worth is
// converted at every composition), four elsewhere.
__attribute__((target_clones("avx2", "default"))) void to_swapped_screen(const uint32_t* from,
                                                                         uint32_t* to,
                                                                         int32_t count,
                                                                         uint32_t top) {
  for (int32_t x = 0; x < count; ++x) {
    const uint32_t p = from[x];
    to[x] = ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu) | top;
  }
}

std::shared_ptr<gfx::Bitmap> compose_window(Handle window) {
  return compose_window(window, nullptr);
}

std::shared_ptr<gfx::Bitmap> compose_window(Handle window, std::shared_ptr<gfx::Bitmap> reuse) {
  detail::WindowData* w = detail::find(window);
  if (!w) return nullptr;
  Size size{std::clamp(w->rect.width(), 1, detail::kMaxSurfaceSide),
            std::clamp(w->rect.height(), 1, detail::kMaxSurfaceSide)};
  // Every pixel is written below: a picture nobody else holds is written again whatever it
  // showed, at the new size within the room it has.
  std::shared_ptr<gfx::Bitmap> picture = std::move(reuse);
  if (!picture || picture.use_count() != 1 || picture->is_monochrome()) {
    picture = gfx::Bitmap::create({});
    picture->reshape(size);
  } else if (picture->size() != size) {
    picture->reshape(size, detail::picture_room(size));
  }
  picture->set_has_alpha(false);
  Canvas canvas(picture);
  // The workspace colour shows only where the window leaves the picture uncovered.
  fill_around(canvas, picture->rect(), drawn_cover(*w, Point{0, 0}), picture->rect(),
              gfx::system_color(gfx::sys_color::AppWorkspace));
  draw(*w, canvas, Point{0, 0}, picture->rect());
  return picture;
}

namespace {

// Composes the parts of the window's picture (window coordinates) that the canvas holds, the menu
// bar's strip with them, or the whole of it without parts; the parts composed.
std::vector<Rect> compose_parts(detail::WindowData& w, Canvas& canvas,
                                const std::vector<Rect>* parts) {
  const Rect picture{0, 0, std::clamp(w.rect.width(), 1, detail::kMaxSurfaceSide),
                     std::clamp(w.rect.height(), 1, detail::kMaxSurfaceSide)};
  std::vector<Rect> composed;
  const auto add = [&](const Rect& r) {
    const Rect part = r.intersected(picture).intersected(canvas.bounds());
    if (!part.is_empty()) composed.push_back(part);
  };
  if (!parts) {
    add(picture);
  } else {
    for (const Rect& r : *parts) add(r);
    // The menu bar's items change their looks without telling (grayed, checked): its strip is
    // composed with every part.
    if (!composed.empty()) add(menu_bar_strip(w));
  }
  for (const Rect& part : composed) {
    // The workspace colour shows only where the window leaves the picture uncovered.
    fill_around(canvas, picture, drawn_cover(w, Point{0, 0}), part,
                gfx::system_color(gfx::sys_color::AppWorkspace));
    draw(w, canvas, Point{0, 0}, part);
  }
  return composed;
}

}  // namespace

std::vector<Rect> compose_window_parts(Handle window, const std::shared_ptr<gfx::Bitmap>& picture,
                                       const std::vector<Rect>& parts) {
  detail::WindowData* w = detail::find(window);
  if (!w || !picture) return {};
  Canvas canvas(picture);
  return compose_parts(*w, canvas, &parts);
}

std::vector<Rect> compose_window_into(Handle window, const ScreenImage& screen, Point origin,
                                      const std::vector<Rect>* parts) {
  detail::WindowData* w = detail::find(window);
  if (!w || !screen.pixels) return {};
  const Rect picture{0, 0, std::clamp(w->rect.width(), 1, detail::kMaxSurfaceSide),
                     std::clamp(w->rect.height(), 1, detail::kMaxSurfaceSide)};
  Canvas canvas(screen, origin, picture);
  std::vector<Rect> composed = compose_parts(*w, canvas, parts);
  for (Rect& r : composed) r = r.translated(-origin.x, -origin.y);
  return composed;
}

std::vector<MenuBarItem> menu_bar_items(Handle window) {
  detail::WindowData* w = detail::find(window);
  if (!w) return {};
  Rect strip = menu_bar_strip(*w);
  if (strip.is_empty()) return {};
  auto scratch = gfx::Bitmap::create({1, 1});
  return layout_menu_bar(scratch, *w->menu, strip);
}

Rect close_box_rect(Handle window) {
  detail::WindowData* w = detail::find(window);
  return w ? close_box(*w) : Rect{};
}

bool write_window_png(Handle window, const std::string& path) {
  auto picture = compose_window(window);
  return picture && gfx::write_png(*picture, path);
}

}  // namespace plat::ui
