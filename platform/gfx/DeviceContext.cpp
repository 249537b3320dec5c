#include "platform/gfx/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gfx/Raster.h"
#include "platform/gfx/Recording.h"
#include "platform/gfx/Screen.h"

namespace plat::gfx {

using detail::BrushTile;
using detail::Raster;

namespace {

constexpr int kMaxArcSteps = 1 << 16;

int32_t mul_div(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  return static_cast<int32_t>(std::lround(static_cast<double>(a) * b / c));
}

// Dash lengths of the cosmetic pen styles, in pixels, on first.
std::span<const int32_t> dash_pattern(uint32_t style) {
  static const int32_t kDash[] = {18, 6};
  static const int32_t kDot[] = {3, 3};
  static const int32_t kDashDot[] = {9, 6, 3, 6};
  static const int32_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  static const int32_t kAlternate[] = {1, 1};
  switch (style) {
    case pen_style::Dash:
      return kDash;
    case pen_style::Dot:
      return kDot;
    case pen_style::DashDot:
      return kDashDot;
    case pen_style::DashDotDot:
      return kDashDotDot;
    case pen_style::Alternate:
      return kAlternate;
    default:
      return {};
  }
}

// Pixels covered by a wide pen along a path, gathered before painting so that each pixel is
// painted once even where segments overlap. The mask is a buffer of the thread kept between
// paths (a new one for each path cost a page fault per 4 KiB); only the columns a row's marks
// reached are scanned, eight clear pixels at a time, and cleared again when the coverage goes.
// A pen that copies its colour gives the same pixels however often it paints one: given a
// raster, the coverage paints each piece into it as it comes, with no mask.
class Coverage {
 public:
  explicit Coverage(const Rect& box, Raster* direct = nullptr, uint32_t colour = 0)
      : box_(box),
        width_(std::max(box.width(), 0)),
        height_(std::max(box.height(), 0)),
        mask_(scratch()),
        direct_(direct),
        colour_(colour) {
    if (direct_) return;
    const size_t need = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    if (mask_.size() < need) mask_.assign(need, 0);
    first_.assign(static_cast<size_t>(height_), width_);
    last_.assign(static_cast<size_t>(height_), 0);
  }
  ~Coverage() {
    if (direct_) return;
    for (int32_t r = 0; r < height_; ++r) {
      if (first_[r] >= last_[r]) continue;
      uint8_t* row = &mask_[static_cast<size_t>(r) * width_];
      std::fill(row + first_[r], row + last_[r], 0);
    }
  }
  Coverage(const Coverage&) = delete;
  Coverage& operator=(const Coverage&) = delete;

  // A convex polygon; pixel centres inside are covered.
  void add_convex(const double* xs, const double* ys, int n) {
    // The polygon's sloped sides (at most four here); a level side crosses no pixel centre row.
    struct Side {
      double x, y, low, high, dy, dx;
    };
    Side sides[4];
    int count = 0;
    double ymin = ys[0], ymax = ys[0];
    for (int i = 0; i < n && count < 4; ++i) {
      ymin = std::min(ymin, ys[i]);
      ymax = std::max(ymax, ys[i]);
      const int j = i + 1 == n ? 0 : i + 1;
      const double a = ys[i], b = ys[j];
      if (a == b) continue;
      sides[count++] = {xs[i], a, std::min(a, b), std::max(a, b), b - a, xs[j] - xs[i]};
    }
    int32_t y0 = std::max(box_.top, static_cast<int32_t>(std::ceil(ymin - 0.5)));
    int32_t y1 = std::min(box_.bottom, static_cast<int32_t>(std::ceil(ymax - 0.5)));
    for (int32_t y = y0; y < y1; ++y) {
      double yc = y + 0.5, lo = 1e300, hi = -1e300;
      for (int k = 0; k < count; ++k) {
        const Side& side = sides[k];
        if (yc < side.low || yc > side.high) continue;
        // An upright side meets every row at its own x.
        const double x = side.dx == 0 ? side.x : side.x + (yc - side.y) / side.dy * side.dx;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      if (lo > hi) continue;
      mark(y, static_cast<int32_t>(std::ceil(lo - 0.5)), static_cast<int32_t>(std::ceil(hi - 0.5)));
    }
  }

  // The pixels of a disk of radius r about a pixel's centre, as rows of offsets from the pixel:
  // every round end and join of one pen has the same shape, worked out once per path.
  struct DiskRow {
    int32_t dy, left, right;
  };
  static std::vector<DiskRow> disk_rows(double r) {
    std::vector<DiskRow> rows;
    const int32_t top = static_cast<int32_t>(std::ceil(-r));
    const int32_t bottom = static_cast<int32_t>(std::ceil(r));
    for (int32_t dy = top; dy <= bottom; ++dy) {
      const double q = r * r - static_cast<double>(dy) * dy;
      if (q < 0) continue;
      const double h = std::sqrt(q);
      rows.push_back({dy, static_cast<int32_t>(std::ceil(-h)), static_cast<int32_t>(std::ceil(h))});
    }
    return rows;
  }
  void add_disk_at(Point centre, const std::vector<DiskRow>& rows) {
    for (const DiskRow& row : rows) {
      const int32_t y = centre.y + row.dy;
      if (y < box_.top || y >= box_.bottom) continue;
      mark(y, centre.x + row.left, centre.x + row.right);
    }
  }

  // Calls fn(y, x0, x1) for each run of covered pixels, row by row from the top, left to right.
  template <class Fn>
  void for_each_span(Fn&& fn) const {
    if (direct_) return;
    for (int32_t r = 0; r < height_; ++r) {
      const int32_t end = last_[r];
      if (first_[r] >= end) continue;
      const uint8_t* row = &mask_[static_cast<size_t>(r) * width_];
      for (int32_t x = first_[r]; x < end;) {
        if (!row[x]) {
          uint64_t word = 0;
          while (x + 8 <= end && (std::memcpy(&word, row + x, 8), word == 0)) x += 8;
          while (x < end && !row[x]) ++x;
          continue;
        }
        int32_t s = x;
        while (x < end && row[x]) ++x;
        fn(box_.top + r, box_.left + s, box_.left + x);
      }
    }
  }

 private:
  static std::vector<uint8_t>& scratch() {
    thread_local std::vector<uint8_t> buffer;
    return buffer;
  }

  void mark(int32_t y, int32_t x0, int32_t x1) {
    x0 = std::max(x0, box_.left);
    x1 = std::min(x1, box_.right);
    if (x0 >= x1) return;
    if (direct_) {
      direct_->span(y, x0, x1, [this](uint32_t* row, int32_t a, int32_t b, int32_t) {
        std::fill(row + a, row + b, colour_);
      });
      return;
    }
    const size_t r = static_cast<size_t>(y - box_.top);
    x0 -= box_.left;
    x1 -= box_.left;
    uint8_t* row = &mask_[r * width_];
    std::fill(row + x0, row + x1, 1);
    first_[r] = std::min(first_[r], x0);
    last_[r] = std::max(last_[r], x1);
  }

  Rect box_;
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t>& mask_;
  std::vector<int32_t> first_;
  std::vector<int32_t> last_;
  Raster* direct_;
  uint32_t colour_;
};

// Shrinks a region by one pixel on every side (a pixel stays when its four neighbours are in).
Region eroded(const Region& r) {
  return r.intersected(r.translated(1, 0))
      .intersected(r.translated(-1, 0))
      .intersected(r.translated(0, 1))
      .intersected(r.translated(0, -1));
}

Rect bounds_of(std::span<const Point> pts, int32_t pad) {
  if (pts.empty()) return {};
  Rect r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
  for (Point p : pts) r = r.united({p.x, p.y, p.x + 1, p.y + 1});
  return r.inflated(pad, pad);
}

}  // namespace

// --- brush tiles ---

const uint8_t* hatch_rows(Hatch h) {
  static const uint8_t kRows[6][8] = {
      {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
      {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
      {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
  };
  int i = static_cast<int>(h);
  return kRows[(i >= 0 && i < 6) ? i : 0];
}

BrushTile BrushTile::make(const Brush& brush, Color text_color, Color bk_color, BkMode mode,
                          int32_t origin_x, int32_t origin_y, const Bitmap& target) {
  BrushTile t;
  t.origin_x = origin_x;
  t.origin_y = origin_y;
  if (brush.is_null()) {
    t.null = true;
    return t;
  }
  if (brush.style == BrushStyle::Solid) {
    t.colors[0] = target.storable(brush.color);
    return t;
  }
  t.solid = false;
  if (brush.style == BrushStyle::Hatched) {
    t.width = t.height = 8;
    t.colors.assign(64, 0);
    t.opaque.assign(64, 0);
    const uint8_t* rows = hatch_rows(brush.hatch);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        bool on = (rows[y] >> (7 - x)) & 1;
        t.colors[y * 8 + x] = target.storable(on ? brush.color : bk_color);
        t.opaque[y * 8 + x] = (on || mode == BkMode::Opaque) ? 1 : 0;
      }
    }
    return t;
  }
  const Bitmap& tile = *brush.pattern;
  t.width = std::max(tile.width(), 1);
  t.height = std::max(tile.height(), 1);
  t.colors.assign(static_cast<size_t>(t.width) * t.height, 0);
  t.opaque.assign(t.colors.size(), 1);
  for (int32_t y = 0; y < tile.height(); ++y) {
    for (int32_t x = 0; x < tile.width(); ++x) {
      Color c = tile.pixel(x, y);
      if (tile.is_monochrome()) c = c ? bk_color : text_color;
      t.colors[static_cast<size_t>(y) * t.width + x] = target.storable(c);
    }
  }
  return t;
}

// --- construction ---

DeviceContext::DeviceContext() : DeviceContext(Bitmap::create({1, 1}, BitmapFormat::Monochrome)) {}

DeviceContext::DeviceContext(std::shared_ptr<Bitmap> target) { state_.bitmap = std::move(target); }

DeviceContext::DeviceContext(std::unique_ptr<Recording> recording)
    : recording_(std::move(recording)) {}

DeviceContext::~DeviceContext() = default;

std::unique_ptr<DeviceContext> DeviceContext::for_metafile(const Rect& frame_hmm) {
  auto rec = std::make_unique<Recording>();
  rec->frame_hmm = frame_hmm;
  return std::unique_ptr<DeviceContext>(new DeviceContext(std::move(rec)));
}

std::shared_ptr<Bitmap> DeviceContext::select_bitmap(std::shared_ptr<Bitmap> bitmap) {
  if (recording_ || !bitmap) return nullptr;
  std::swap(bitmap, state_.bitmap);
  clip_changed();
  return bitmap;
}

const std::shared_ptr<Bitmap>& DeviceContext::bitmap() const { return state_.bitmap; }

std::shared_ptr<Bitmap> DeviceContext::compatible_bitmap(Size size) const {
  bool mono = !recording_ && state_.bitmap && state_.bitmap->is_monochrome();
  return Bitmap::create(size, mono ? BitmapFormat::Monochrome : BitmapFormat::Rgb32);
}

int32_t DeviceContext::device_caps(int32_t index) const {
  if (state_.bitmap && state_.bitmap->is_monochrome() && index == device_cap::BitsPixel) return 1;
  return screen_device_caps(index);
}

void DeviceContext::set_system_clip(std::optional<Region> device_region) {
  system_clip_ = std::move(device_region);
  clip_changed();
}

bool DeviceContext::record(std::function<void(DeviceContext&)> fn, const Rect& device_bounds) {
  if (!recording_) return false;
  recording_->records.push_back(std::move(fn));
  recording_->bounds = recording_->bounds.united(device_bounds.normalized());
  return true;
}

// --- state ---

int32_t DeviceContext::save() {
  record([](DeviceContext& dc) { dc.save(); });
  saved_.push_back(state_);
  return static_cast<int32_t>(saved_.size());
}

bool DeviceContext::restore(int32_t level) {
  int32_t depth = static_cast<int32_t>(saved_.size());
  int32_t target = level < 0 ? depth + level + 1 : level;
  if (target < 1 || target > depth) return false;
  // A picture restores relative to its own saves: the player has saves of its own below them.
  int32_t back = target - depth - 1;
  record([back](DeviceContext& dc) { dc.restore(back); });
  state_ = std::move(saved_[target - 1]);
  saved_.resize(target - 1);
  clip_changed();
  return true;
}

Pen DeviceContext::select_pen(const Pen& pen) {
  if (recording_) {
    Pen device = pen;
    device.width = device_width(pen.width);
    record([device](DeviceContext& dc) { dc.select_pen(device); });
  }
  return std::exchange(state_.pen, pen);
}

Brush DeviceContext::select_brush(const Brush& brush) {
  record([brush](DeviceContext& dc) { dc.select_brush(brush); });
  return std::exchange(state_.brush, brush);
}

Font DeviceContext::select_font(const Font& font) {
  if (recording_) {
    Font device = font;
    device.height = font.height < 0 ? -device_height(-font.height) : device_height(font.height);
    device.width = device_width(font.width);
    record([device](DeviceContext& dc) { dc.select_font(device); });
  }
  return std::exchange(state_.font, font);
}

#define KORVATH_GFX_SETTER(name, field, type)       \
  type DeviceContext::name(type v) {                \
    record([v](DeviceContext& dc) { dc.name(v); }); \
    return std::exchange(state_.field, v);          \
  }
KORVATH_GFX_SETTER(set_text_color, text_color, Color)
KORVATH_GFX_SETTER(set_bk_color, bk_color, Color)
KORVATH_GFX_SETTER(set_bk_mode, bk_mode, BkMode)
KORVATH_GFX_SETTER(set_text_align, text_align, uint32_t)
KORVATH_GFX_SETTER(set_poly_fill_mode, fill_mode, FillMode)
KORVATH_GFX_SETTER(set_stretch_blt_mode, stretch_mode, StretchMode)
KORVATH_GFX_SETTER(set_arc_direction, arc_direction, ArcDirection)
#undef KORVATH_GFX_SETTER

Rop2 DeviceContext::set_rop2(Rop2 op) {
  if (!is_valid_rop2(static_cast<int32_t>(op))) return state_.rop2;
  record([op](DeviceContext& dc) { dc.set_rop2(op); });
  return std::exchange(state_.rop2, op);
}

Point DeviceContext::set_brush_origin(Point p) {
  record([p](DeviceContext& dc) { dc.set_brush_origin(p); });
  return std::exchange(state_.brush_origin, p);
}

// --- mapping ---

MapMode DeviceContext::set_map_mode(MapMode mode) {
  MapMode old = std::exchange(state_.map_mode, mode);
  if (mode == MapMode::Text) {
    state_.window_ext = state_.viewport_ext = {1, 1};
  }
  return old;
}

Point DeviceContext::set_window_org(Point p) { return std::exchange(state_.window_org, p); }
Point DeviceContext::set_viewport_org(Point p) { return std::exchange(state_.viewport_org, p); }
Point DeviceContext::offset_window_org(int32_t dx, int32_t dy) {
  return set_window_org(state_.window_org.translated(dx, dy));
}
Point DeviceContext::offset_viewport_org(int32_t dx, int32_t dy) {
  return set_viewport_org(state_.viewport_org.translated(dx, dy));
}

Size DeviceContext::set_window_ext(Size s) {
  if (state_.map_mode == MapMode::Text || s.cx == 0 || s.cy == 0) return state_.window_ext;
  return std::exchange(state_.window_ext, s);
}

Size DeviceContext::set_viewport_ext(Size s) {
  if (state_.map_mode == MapMode::Text || s.cx == 0 || s.cy == 0) return state_.viewport_ext;
  Size old = std::exchange(state_.viewport_ext, s);
  if (state_.map_mode == MapMode::Isotropic) {
    // Keep one scale on both axes: the smaller of the two, with each axis's sign.
    double sx = std::abs(double(s.cx) / state_.window_ext.cx);
    double sy = std::abs(double(s.cy) / state_.window_ext.cy);
    if (sx < sy) {
      state_.viewport_ext.cy = static_cast<int32_t>(
          std::lround(std::abs(double(state_.window_ext.cy)) * sx * (s.cy < 0 ? -1 : 1) *
                      (state_.window_ext.cy < 0 ? -1 : 1)));
    } else {
      state_.viewport_ext.cx = static_cast<int32_t>(
          std::lround(std::abs(double(state_.window_ext.cx)) * sy * (s.cx < 0 ? -1 : 1) *
                      (state_.window_ext.cx < 0 ? -1 : 1)));
    }
  }
  return old;
}

bool DeviceContext::identity_mapping() const {
  return state_.map_mode == MapMode::Text || (state_.window_ext == state_.viewport_ext);
}

Point DeviceContext::to_device(Point p) const {
  if (identity_mapping()) return p - state_.window_org + state_.viewport_org;
  return {mul_div(p.x - state_.window_org.x, state_.viewport_ext.cx, state_.window_ext.cx) +
              state_.viewport_org.x,
          mul_div(p.y - state_.window_org.y, state_.viewport_ext.cy, state_.window_ext.cy) +
              state_.viewport_org.y};
}

Point DeviceContext::to_logical(Point p) const {
  if (identity_mapping()) return p - state_.viewport_org + state_.window_org;
  return {mul_div(p.x - state_.viewport_org.x, state_.window_ext.cx, state_.viewport_ext.cx) +
              state_.window_org.x,
          mul_div(p.y - state_.viewport_org.y, state_.window_ext.cy, state_.viewport_ext.cy) +
              state_.window_org.y};
}

Rect DeviceContext::to_device(const Rect& r) const {
  Point a = to_device(r.top_left()), b = to_device(r.bottom_right());
  return {a.x, a.y, b.x, b.y};
}

Rect DeviceContext::to_logical(const Rect& r) const {
  Point a = to_logical(r.top_left()), b = to_logical(r.bottom_right());
  return {a.x, a.y, b.x, b.y};
}

std::vector<Point> DeviceContext::to_device(std::span<const Point> pts) const {
  std::vector<Point> out(pts.size());
  if (identity_mapping()) {
    // One shift for all the points (a trace's thousands).
    const Point shift = state_.viewport_org - state_.window_org;
    for (size_t i = 0; i < pts.size(); ++i) out[i] = pts[i] + shift;
    return out;
  }
  for (size_t i = 0; i < pts.size(); ++i) out[i] = to_device(pts[i]);
  return out;
}

int32_t DeviceContext::device_width(int32_t logical) const {
  if (identity_mapping()) return std::abs(logical);
  return std::abs(mul_div(logical, state_.viewport_ext.cx, state_.window_ext.cx));
}

int32_t DeviceContext::device_height(int32_t logical) const {
  if (identity_mapping()) return std::abs(logical);
  return std::abs(mul_div(logical, state_.viewport_ext.cy, state_.window_ext.cy));
}

Region DeviceContext::region_to_device(const Region& logical) const {
  if (identity_mapping()) {
    Point d = state_.viewport_org - state_.window_org;
    return logical.translated(d.x, d.y);
  }
  return logical.mapped([this](Point p) { return to_device(p); });
}

// --- clipping ---

const Region& DeviceContext::effective_clip() const {
  if (!effective_clip_) {
    Region r = state_.bitmap && !recording_ ? Region(state_.bitmap->rect()) : Region();
    if (system_clip_) r.intersect(*system_clip_);
    if (state_.clip) r.intersect(*state_.clip);
    effective_clip_ = std::move(r);
  }
  return *effective_clip_;
}

void DeviceContext::record_state() {
  if (!recording_) return;
  std::optional<Region> clip = state_.clip;
  record([clip](DeviceContext& dc) { dc.play_clip(clip); });
}

void DeviceContext::play_clip(const std::optional<Region>& recorded) {
  std::optional<Region> base;
  if (!playback_base_clips_.empty()) base = playback_base_clips_.back();
  if (!recorded) {
    state_.clip = base;
  } else {
    Region r = region_to_device(*recorded);
    state_.clip = base ? base->intersected(r) : r;
  }
  clip_changed();
}

RegionKind DeviceContext::select_clip_region(const Region* device_region) {
  if (device_region) {
    state_.clip = *device_region;
  } else {
    state_.clip.reset();
  }
  clip_changed();
  record_state();
  return state_.clip ? state_.clip->kind() : RegionKind::Simple;
}

RegionKind DeviceContext::combine_clip_region(const Region& device_region, RegionOp op) {
  if (op == RegionOp::Copy) {
    state_.clip = device_region;
  } else {
    // Without a clip everything may be drawn: combine with the largest area a shape can have.
    Region current = state_.clip ? *state_.clip : Region(Region::kShapeLimit);
    state_.clip = current.combined(device_region, op);
  }
  clip_changed();
  record_state();
  return state_.clip->kind();
}

RegionKind DeviceContext::intersect_clip_rect(const Rect& logical) {
  return combine_clip_region(Region(to_device(logical).normalized()), RegionOp::And);
}

RegionKind DeviceContext::exclude_clip_rect(const Rect& logical) {
  return combine_clip_region(Region(to_device(logical).normalized()), RegionOp::Diff);
}

RegionKind DeviceContext::offset_clip_region(int32_t dx, int32_t dy) {
  if (!state_.clip) return RegionKind::Simple;
  state_.clip->translate_by(device_width(dx) * (dx < 0 ? -1 : 1),
                            device_height(dy) * (dy < 0 ? -1 : 1));
  clip_changed();
  record_state();
  return state_.clip->kind();
}

Rect DeviceContext::clip_box() const {
  Rect box;
  if (recording_) {
    box = state_.clip ? state_.clip->bounding_rect()
                      : Rect{0, 0, screen_device_caps(device_cap::HorzRes),
                             screen_device_caps(device_cap::VertRes)};
  } else {
    box = effective_clip().bounding_rect();
  }
  return to_logical(box).normalized();
}

bool DeviceContext::pt_visible(Point logical) const {
  return effective_clip().contains(to_device(logical));
}

bool DeviceContext::rect_visible(const Rect& logical) const {
  return effective_clip().intersects(to_device(logical).normalized());
}

// --- painting helpers ---

Rect DeviceContext::shape_limit(int32_t margin) const {
  // Shapes are built only as far as the clip, plus a margin for outlines found by erosion (an
  // outline must not appear along the cut).
  const Region& clip = effective_clip();
  if (clip.is_empty()) return {};
  Rect r = clip.bounding_rect().inflated(margin + 2, margin + 2);
  return r.intersected(Region::kShapeLimit);
}

namespace {

// The pen's colour combined into the pixels [x0, x1) of a row.
void paint_pen_span(uint32_t* row, int32_t x0, int32_t x1, uint32_t c, Rop2 op) {
  if (op == Rop2::CopyPen) {
    std::fill(row + x0, row + x1, c);
    return;
  }
  for (int32_t x = x0; x < x1; ++x) row[x] = apply_rop2(op, c, row[x]) & 0xFFFFFFu;
}

// A segment of a one-pixel line as Bresenham's walk takes it: steps along the major axis `a`
// (x when x_major), one pixel per step, the last point left out; `b` is the minor axis. Each
// step moves one pixel along `a` and, when the error term `err` falls below 0, one along `b`.
struct SegmentSteps {
  bool x_major = true;
  int64_t a0 = 0, b0 = 0, sa = 1, sb = 1, major = 0, minor = 0;
  // The steps [lo, hi) to walk; k moves along `b` made before step lo, err the error term then.
  int64_t lo = 0, hi = 0, k = 0, err = 0;

  SegmentSteps(Point from, Point to) {
    const int64_t x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    x_major = dx >= dy;
    major = x_major ? dx : dy;
    minor = x_major ? dy : dx;
    a0 = x_major ? x0 : y0;
    b0 = x_major ? y0 : x0;
    sa = (x_major ? x1 > x0 : y1 > y0) ? 1 : -1;
    sb = (x_major ? y1 > y0 : x1 > x0) ? 1 : -1;
    hi = major;
    err = major / 2;
  }

  // Keeps only the steps whose pixels lie inside `cb`; false when none does. A point far off the
  // surface (a value well outside a graph's axis) costs nothing, and the walk starts in the same
  // phase as a walk from the segment's first point would.
  bool clip_to(const Rect& cb) {
    const int64_t e0 = major / 2;
    const int64_t lo_a = x_major ? cb.left : cb.top, hi_a = x_major ? cb.right : cb.bottom;
    const int64_t lo_b = x_major ? cb.top : cb.left, hi_b = x_major ? cb.bottom : cb.right;
    lo = std::max<int64_t>(sa > 0 ? lo_a - a0 : a0 - (hi_a - 1), 0);
    hi = std::min<int64_t>(sa > 0 ? hi_a - a0 : a0 - lo_a + 1, major);
    const int64_t k_lo = sb > 0 ? lo_b - b0 : b0 - (hi_b - 1);
    const int64_t k_hi = sb > 0 ? hi_b - 1 - b0 : b0 - lo_b;
    if (minor == 0) {
      if (k_lo > 0 || k_hi < 0) return false;
    } else {
      using Wide = __int128;
      if (k_hi < 0) return false;
      if (k_lo > 0) {
        lo = std::max<int64_t>(lo, static_cast<int64_t>((Wide(k_lo - 1) * major + e0) / minor) + 1);
      }
      const Wide n_max = (Wide(k_hi) * major + e0) / minor;
      if (n_max + 1 < hi) hi = static_cast<int64_t>(n_max + 1);
    }
    if (lo >= hi) return false;
    // The minor offset and error term after `lo` steps.
    const __int128 over = __int128(lo) * minor - e0;
    k = over <= 0 ? 0 : static_cast<int64_t>((over + major - 1) / major);
    err = static_cast<int64_t>(e0 - __int128(lo) * minor + __int128(k) * major);
    return true;
  }
};

// The steps [lo, hi) of a solid one-pixel segment, every one inside the bitmap, painted with
// the pen's pixel. The steps that keep one minor offset form a run, found by one division: a run
// along a row is painted as one span, a run down a column in one loop through the pixels'
// offsets.
void paint_solid_runs(Bitmap& bm, const SegmentSteps& s, uint32_t pen_pixel, Rop2 op) {
  const int64_t stride = bm.width();
  int64_t n = s.lo, k = s.k, err = s.err;
  while (n < s.hi) {
    // err - t * minor first falls below 0 at the run's last step t.
    const int64_t t = s.minor == 0 ? s.hi - n : std::min(err / s.minor + 1, s.hi - n);
    const int64_t b = s.b0 + s.sb * k;
    const int64_t first = s.a0 + s.sa * n;
    if (s.x_major) {
      const int64_t last = first + s.sa * (t - 1);
      paint_pen_span(bm.scanline(static_cast<int32_t>(b)),
                     static_cast<int32_t>(std::min(first, last)),
                     static_cast<int32_t>(std::max(first, last) + 1), pen_pixel, op);
    } else {
      uint32_t* const pixels = bm.data();
      const int64_t step = s.sa * stride;
      int64_t at = first * stride + b;
      if (op == Rop2::CopyPen) {
        for (int64_t i = 0; i < t; ++i, at += step) pixels[at] = pen_pixel;
      } else {
        for (int64_t i = 0; i < t; ++i, at += step) {
          pixels[at] = apply_rop2(op, pen_pixel, pixels[at]) & 0xFFFFFFu;
        }
      }
    }
    n += t;
    err += s.major - t * s.minor;
    ++k;
  }
}

// A solid one-pixel polyline inside a rectangular clip `cb`. A segment wholly inside it, as a
// graph's trace mostly is, is walked here with no test per pixel: a mostly horizontal one as
// one span per row, a mostly vertical one as one loop down each column it passes (a trace's
// segments between neighbouring columns pass two, split in the middle). The others are cut to
// the clip once and painted by paint_solid_runs.
template <bool kCopy>
void stroke_solid_path(Bitmap& bm, const Rect& cb, const std::vector<Point>& path,
                       uint32_t pen_pixel, Rop2 op) {
  uint32_t* const pixels = bm.data();
  const ptrdiff_t stride = bm.width();
  const auto put = [&](ptrdiff_t at) {
    pixels[at] = kCopy ? pen_pixel : apply_rop2(op, pen_pixel, pixels[at]) & 0xFFFFFFu;
  };
  const auto span = [&](ptrdiff_t row, int32_t x0, int32_t x1) {
    for (ptrdiff_t at = row + x0; at < row + x1; ++at) put(at);
  };
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const Point p0 = path[i];
    const Point p1 = path[i + 1];
    if (std::min(p0.x, p1.x) < cb.left || std::max(p0.x, p1.x) >= cb.right ||
        std::min(p0.y, p1.y) < cb.top || std::max(p0.y, p1.y) >= cb.bottom) {
      SegmentSteps steps(p0, p1);
      if (steps.major > 0 && steps.clip_to(cb)) paint_solid_runs(bm, steps, pen_pixel, op);
      continue;
    }
    // Inside the clip, and so inside the bitmap: every difference fits its type.
    const int32_t dx = std::abs(p1.x - p0.x);
    const int32_t dy = std::abs(p1.y - p0.y);
    if (dx >= dy) {
      if (dx == 0) continue;
      ptrdiff_t row = p0.y * stride;
      if (dy == 0) {
        if (p1.x > p0.x) {
          span(row, p0.x, p1.x);
        } else {
          span(row, p1.x + 1, p0.x + 1);
        }
        continue;
      }
      // One span per row: the steps from `run` to the one where the error term falls below 0.
      const int32_t sx = p1.x > p0.x ? 1 : -1;
      const ptrdiff_t next_row = p1.y > p0.y ? stride : -stride;
      int32_t err = dx / 2;
      int32_t run = 0;
      const auto flush = [&](int32_t end) {
        const int32_t first = p0.x + sx * run, last = p0.x + sx * (end - 1);
        span(row, std::min(first, last), std::max(first, last) + 1);
      };
      for (int32_t n = 0; n < dx; ++n) {
        err -= dy;
        if (err < 0) {
          flush(n + 1);
          run = n + 1;
          row += next_row;
          err += dx;
        }
      }
      if (run < dx) flush(dx);
      continue;
    }
    // One loop down each column: the steps until the error term falls below 0, which for a
    // step of one column (dx 1) is the first half of the rows.
    const ptrdiff_t step = p1.y > p0.y ? stride : -stride;
    const ptrdiff_t side = p1.x > p0.x ? 1 : -1;
    ptrdiff_t at = p0.y * stride + p0.x;
    int32_t err = dy / 2;
    int32_t n = 0;
    while (n < dy) {
      const int32_t t = dx == 0 ? dy - n : std::min((dx == 1 ? err : err / dx) + 1, dy - n);
      for (int32_t j = 0; j < t; ++j, at += step) put(at);
      n += t;
      at += side;
      err += dy - t * dx;
    }
  }
}

}  // namespace

void DeviceContext::paint_pen_region(const Region& device) {
  if (recording_ || !state_.bitmap) return;
  Bitmap& bm = *state_.bitmap;
  uint32_t c = bm.storable(state_.pen.color);
  Rop2 op = state_.rop2;
  Raster raster(bm, effective_clip());
  raster.region(device, [&](uint32_t* row, int32_t x0, int32_t x1, int32_t) {
    paint_pen_span(row, x0, x1, c, op);
  });
}

void DeviceContext::fill_device_region(const Region& device, const Brush& brush, bool use_rop2) {
  if (recording_ || !state_.bitmap) return;
  Bitmap& bm = *state_.bitmap;
  BrushTile tile = BrushTile::make(brush, state_.text_color, state_.bk_color, state_.bk_mode,
                                   state_.brush_origin.x, state_.brush_origin.y, bm);
  if (tile.null) return;
  Rop2 op = use_rop2 ? state_.rop2 : Rop2::CopyPen;
  Raster raster(bm, effective_clip());
  raster.region(device, [&](uint32_t* row, int32_t x0, int32_t x1, int32_t y) {
    if (tile.solid && op == Rop2::CopyPen) {
      std::fill(row + x0, row + x1, tile.colors[0]);
      return;
    }
    for (int32_t x = x0; x < x1; ++x) {
      bool paint = true;
      uint32_t c = tile.color_at(x, y, paint);
      if (paint) row[x] = apply_rop2(op, c, row[x]) & 0xFFFFFFu;
    }
  });
}

void DeviceContext::stroke_polyline(const std::vector<Point>& pts, bool closed) {
  if (state_.pen.is_null() || pts.size() < 2 || recording_ || !state_.bitmap) return;
  int32_t width = std::max(device_width(state_.pen.width), 1);
  uint32_t style = state_.pen.base_style();
  if (style == pen_style::InsideFrame || style == pen_style::UserStyle) style = pen_style::Solid;
  // A closed figure gets its first point again at the end; an open one is walked where it is.
  std::vector<Point> closing;
  if (closed && pts.front() != pts.back()) {
    closing.reserve(pts.size() + 1);
    closing = pts;
    closing.push_back(pts.front());
  }
  const std::vector<Point>& path = closing.empty() ? pts : closing;

  if (width > 1) {
    // Wide pens draw solid, with round ends and joins unless a geometric pen asks otherwise.
    bool geometric = (state_.pen.style & pen_style::TypeMask) == pen_style::Geometric;
    uint32_t cap = geometric ? state_.pen.end_cap() : pen_style::EndCapRound;
    uint32_t join = geometric ? state_.pen.join() : pen_style::JoinRound;
    double half = width / 2.0;
    Rect box = bounds_of(path, width).intersected(effective_clip().bounding_rect().inflated(1, 1));
    if (box.is_empty()) return;
    Bitmap& target = *state_.bitmap;
    const uint32_t c = target.storable(state_.pen.color);
    const Rop2 op = state_.rop2;
    Raster raster(target, effective_clip());
    Coverage cover(box, op == Rop2::CopyPen ? &raster : nullptr, c);
    // Pieces that lie wholly outside the box (a trace's points left and right of a redrawn strip)
    // cover nothing there and are not built.
    const double reach = width + 1.0;
    const auto outside = [&](double x0, double y0, double x1, double y1) {
      return std::max(x0, x1) + reach < box.left || std::min(x0, x1) - reach > box.right ||
             std::max(y0, y1) + reach < box.top || std::min(y0, y1) - reach > box.bottom;
    };
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      double ax = path[i].x + 0.5, ay = path[i].y + 0.5;
      double bx = path[i + 1].x + 0.5, by = path[i + 1].y + 0.5;
      if (outside(ax, ay, bx, by)) continue;
      double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
      if (len == 0) continue;
      double ux = dx / len, uy = dy / len, nx = -uy * half, ny = ux * half;
      bool first = i == 0 && !closed, last = i + 2 == path.size() && !closed;
      double ext0 = (first && cap == pen_style::EndCapSquare) ? half : 0;
      double ext1 = (last && cap == pen_style::EndCapSquare) ? half : 0;
      double sx = ax - ux * ext0, sy = ay - uy * ext0, ex = bx + ux * ext1, ey = by + uy * ext1;
      double xs[4] = {sx + nx, ex + nx, ex - nx, sx - nx};
      double ys[4] = {sy + ny, ey + ny, ey - ny, sy - ny};
      cover.add_convex(xs, ys, 4);
    }
    std::vector<Coverage::DiskRow> disk;
    for (size_t i = 0; i < path.size(); ++i) {
      bool end = (i == 0 || i + 1 == path.size()) && !closed;
      double cx = path[i].x + 0.5, cy = path[i].y + 0.5;
      if (outside(cx, cy, cx, cy)) continue;
      if (end ? cap == pen_style::EndCapRound : join == pen_style::JoinRound) {
        if (disk.empty()) disk = Coverage::disk_rows(half);
        cover.add_disk_at(path[i], disk);
      } else if (!end && i > 0 && i + 1 < path.size()) {
        // Bevel (and mitre, drawn as bevel): the triangle between the two segments' sides.
        auto side = [&](Point a, Point b, double& ox, double& oy) {
          double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
          ox = len ? -dy / len * half : 0;
          oy = len ? dx / len * half : 0;
        };
        double n1x, n1y, n2x, n2y;
        side(path[i - 1], path[i], n1x, n1y);
        side(path[i], path[i + 1], n2x, n2y);
        double xs1[3] = {cx, cx + n1x, cx + n2x}, ys1[3] = {cy, cy + n1y, cy + n2y};
        double xs2[3] = {cx, cx - n1x, cx - n2x}, ys2[3] = {cy, cy - n1y, cy - n2y};
        cover.add_convex(xs1, ys1, 3);
        cover.add_convex(xs2, ys2, 3);
      }
    }
    // The covered runs go straight to the pixels, each held to the clip.
    cover.for_each_span([&](int32_t y, int32_t x0, int32_t x1) {
      raster.span(y, x0, x1, [&](uint32_t* row, int32_t a, int32_t b, int32_t) {
        paint_pen_span(row, a, b, c, op);
      });
    });
    return;
  }

  Bitmap& bm = *state_.bitmap;
  const Region& clip = effective_clip();
  if (clip.is_empty()) return;
  Raster raster(bm, clip);
  uint32_t pen = bm.storable(state_.pen.color);
  uint32_t bk = bm.storable(state_.bk_color);
  bool opaque_gaps = state_.bk_mode == BkMode::Opaque && style != pen_style::Alternate;
  Rop2 op = state_.rop2;
  std::span<const int32_t> dashes = dash_pattern(style);
  int64_t pattern_length = 0;
  for (int32_t d : dashes) pattern_length += d;
  // Whether the pixel at this position of the call's pattern is a dash (not a gap).
  auto dash_on = [&](int64_t pos) {
    if (dashes.empty()) return true;
    int64_t m = pos % pattern_length;
    for (size_t k = 0; k < dashes.size(); ++k) {
      if (m < dashes[k]) return k % 2 == 0;
      m -= dashes[k];
    }
    return true;
  };
  Rect cb = raster.bounds();
  if (dashes.empty() && raster.simple()) {
    // A solid pen inside a rectangular clip, as graphs' traces are drawn.
    if (op == Rop2::CopyPen) {
      stroke_solid_path<true>(bm, cb, path, pen & 0xFFFFFFu, op);
    } else {
      stroke_solid_path<false>(bm, cb, path, pen & 0xFFFFFFu, op);
    }
    return;
  }
  int64_t pattern_pos = 0;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    SegmentSteps steps(path[i], path[i + 1]);
    const int64_t segment_start = pattern_pos;
    pattern_pos += steps.major;
    if (steps.major == 0 || !steps.clip_to(cb)) continue;
    int64_t k = steps.k, err = steps.err;
    for (int64_t n = steps.lo; n < steps.hi; ++n) {
      int64_t a = steps.a0 + steps.sa * n, b = steps.b0 + steps.sb * k;
      int32_t x = static_cast<int32_t>(steps.x_major ? a : b);
      int32_t y = static_cast<int32_t>(steps.x_major ? b : a);
      bool on = dash_on(segment_start + n);
      if ((on || opaque_gaps) && raster.visible(x, y)) {
        uint32_t& d = bm.scanline(y)[x];
        d = apply_rop2(op, on ? pen : bk, d) & 0xFFFFFFu;
      }
      err -= steps.minor;
      if (err < 0) {
        ++k;
        err += steps.major;
      }
    }
  }
}

// --- lines ---

Point DeviceContext::move_to(Point p) {
  record([d = to_device(p)](DeviceContext& dc) { dc.move_to(d); });
  return std::exchange(state_.position, p);
}

void DeviceContext::line_to(Point p) {
  Point from = state_.position;
  state_.position = p;
  std::vector<Point> pts{to_device(from), to_device(p)};
  if (record(
          [pts](DeviceContext& dc) {
            dc.move_to(pts[0]);
            dc.line_to(pts[1]);
          },
          bounds_of(pts, device_width(state_.pen.width)))) {
    return;
  }
  stroke_polyline(pts, false);
}

void DeviceContext::polyline(std::span<const Point> points) {
  auto pts = to_device(points);
  // The copy of the points and their bounds are made only for a recording.
  if (recording_ && record([pts](DeviceContext& dc) { dc.polyline(pts); },
                           bounds_of(pts, device_width(state_.pen.width))))
    return;
  stroke_polyline(pts, false);
}

void DeviceContext::polyline_to(std::span<const Point> points) {
  if (points.empty()) return;
  std::vector<Point> all{state_.position};
  all.insert(all.end(), points.begin(), points.end());
  Point end = points.back();
  polyline(all);
  state_.position = end;
  record([d = to_device(end)](DeviceContext& dc) { dc.move_to(d); });
}

void DeviceContext::poly_polyline(std::span<const Point> points, std::span<const int32_t> counts) {
  size_t at = 0;
  for (int32_t c : counts) {
    if (c < 0 || at + static_cast<size_t>(c) > points.size()) return;
    polyline(points.subspan(at, static_cast<size_t>(c)));
    at += static_cast<size_t>(c);
  }
}

void DeviceContext::polygon(std::span<const Point> points) {
  int32_t n = static_cast<int32_t>(points.size());
  poly_polygon(points, std::span<const int32_t>(&n, 1));
}

void DeviceContext::poly_polygon(std::span<const Point> points, std::span<const int32_t> counts) {
  auto pts = to_device(points);
  std::vector<int32_t> cs(counts.begin(), counts.end());
  if (record([pts, cs](DeviceContext& dc) { dc.poly_polygon(pts, cs); },
             bounds_of(pts, device_width(state_.pen.width)))) {
    return;
  }
  fill_device_region(Region::from_polygons(pts, cs, state_.fill_mode, shape_limit(0)), state_.brush,
                     true);
  size_t at = 0;
  for (int32_t c : cs) {
    if (c < 0 || at + static_cast<size_t>(c) > pts.size()) return;
    if (c >= 2) {
      stroke_polyline(std::vector<Point>(pts.begin() + at, pts.begin() + at + c), true);
    }
    at += static_cast<size_t>(c);
  }
}

// --- figures: a shape's outline drawn with the pen and its inside with the brush ---

void DeviceContext::figure_outline(const Region& inner, const Region& outer) {
  fill_device_region(inner, state_.brush, true);
  paint_pen_region(outer.subtracted(inner));
}

void DeviceContext::rectangle(const Rect& r) {
  Rect box = to_device(r).normalized();
  if (record([box](DeviceContext& dc) { dc.rectangle(box); }, box)) return;
  if (box.is_empty()) return;
  const Pen& pen = state_.pen;
  if (pen.is_null()) {
    // Without an outline the inside keeps its place: the right and bottom pixel stay unpainted.
    fill_device_region(Region(Rect{box.left, box.top, box.right - 1, box.bottom - 1}), state_.brush,
                       true);
    return;
  }
  int32_t w = std::max(device_width(pen.width), 1);
  uint32_t style = pen.base_style();
  if (w == 1 && !dash_pattern(style).empty()) {
    fill_device_region(Region(box.inflated(-1, -1)), state_.brush, true);
    stroke_polyline({{box.left, box.top},
                     {box.right - 1, box.top},
                     {box.right - 1, box.bottom - 1},
                     {box.left, box.bottom - 1}},
                    true);
    return;
  }
  Rect outer = (w == 1 || style == pen_style::InsideFrame)
                   ? box
                   : Rect{box.left - w / 2, box.top - w / 2, box.right - 1 + (w - w / 2),
                          box.bottom - 1 + (w - w / 2)};
  figure_outline(Region(outer.inflated(-w, -w)), Region(outer));
}

void DeviceContext::round_rect(const Rect& r, Size corner) {
  Rect box = to_device(r).normalized();
  Size c{device_width(corner.cx), device_height(corner.cy)};
  if (record([box, c](DeviceContext& dc) { dc.round_rect(box, c); }, box)) return;
  if (box.is_empty()) return;
  if (state_.pen.is_null()) {
    fill_device_region(
        Region::from_round_rect(box, c, shape_limit(0))
            .intersected(Region(Rect{box.left, box.top, box.right - 1, box.bottom - 1})),
        state_.brush, true);
    return;
  }
  int32_t w = std::max(device_width(state_.pen.width), 1);
  Region outer = Region::from_round_rect(box, c, shape_limit(w));
  Region inner = outer;
  for (int32_t i = 0; i < w; ++i) inner = eroded(inner);
  figure_outline(inner, outer);
}

void DeviceContext::ellipse(const Rect& r) {
  Rect box = to_device(r).normalized();
  if (record([box](DeviceContext& dc) { dc.ellipse(box); }, box)) return;
  if (box.is_empty()) return;
  const Pen& pen = state_.pen;
  if (pen.is_null()) {
    fill_device_region(
        Region::from_ellipse({box.left, box.top, box.right - 1, box.bottom - 1}, shape_limit(0)),
        state_.brush, true);
    return;
  }
  int32_t w = std::max(device_width(pen.width), 1);
  if (w == 1) {
    Region outer = Region::from_ellipse(box, shape_limit(1));
    figure_outline(eroded(outer), outer);
    return;
  }
  Rect ob = pen.base_style() == pen_style::InsideFrame
                ? box
                : Rect{box.left - w / 2, box.top - w / 2, box.right - 1 + (w - w / 2),
                       box.bottom - 1 + (w - w / 2)};
  figure_outline(Region::from_ellipse(ob.inflated(-w, -w), shape_limit(w)),
                 Region::from_ellipse(ob, shape_limit(w)));
}

std::vector<Point> DeviceContext::arc_points(const Rect& box, Point start, Point end,
                                             bool full_sweep_on_equal) const {
  std::vector<Point> out;
  if (box.width() < 1 || box.height() < 1) return out;
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double a = (box.right - box.left - 1) / 2.0, b = (box.bottom - box.top - 1) / 2.0;
  // Angles as seen on screen: counter-clockwise means towards the top.
  double t0 = std::atan2(-(start.y - cy) * a, (start.x - cx) * b);
  double t1 = std::atan2(-(end.y - cy) * a, (end.x - cx) * b);
  double sweep = t1 - t0;
  bool ccw = state_.arc_direction == ArcDirection::CounterClockwise;
  if (ccw) {
    while (sweep <= 0) sweep += 2 * M_PI;
    if (!full_sweep_on_equal && sweep >= 2 * M_PI) sweep = 0;
  } else {
    while (sweep >= 0) sweep -= 2 * M_PI;
    if (!full_sweep_on_equal && sweep <= -2 * M_PI) sweep = 0;
  }
  // About one point per pixel and a half of arc, bounded for arcs far larger than any surface.
  int steps = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) * std::max(a, b) / 1.5)), 4,
                         kMaxArcSteps);
  double ox = (box.left + box.right - 1) / 2.0, oy = (box.top + box.bottom - 1) / 2.0;
  for (int i = 0; i <= steps; ++i) {
    double t = t0 + sweep * i / steps;
    Point p{static_cast<int32_t>(std::lround(ox + a * std::cos(t))),
            static_cast<int32_t>(std::lround(oy - b * std::sin(t)))};
    if (out.empty() || out.back() != p) out.push_back(p);
  }
  return out;
}

void DeviceContext::arc(const Rect& r, Point start, Point end) {
  Rect box = to_device(r).normalized();
  Point s = to_device(start), e = to_device(end);
  if (record([box, s, e](DeviceContext& dc) { dc.arc(box, s, e); }, box)) return;
  auto pts = arc_points(box, s, e, true);
  if (pts.size() == 1) pts.push_back(pts[0].translated(1, 0));
  stroke_polyline(pts, false);
}

void DeviceContext::arc_to(const Rect& r, Point start, Point end) {
  Rect box = to_device(r).normalized();
  auto pts = arc_points(box, to_device(start), to_device(end), true);
  if (pts.empty()) return;
  std::vector<Point> logical{state_.position};
  for (Point p : pts) logical.push_back(to_logical(p));
  polyline(logical);
  move_to(logical.back());
}

void DeviceContext::pie(const Rect& r, Point start, Point end) {
  Rect box = to_device(r).normalized();
  Point s = to_device(start), e = to_device(end);
  if (record([box, s, e](DeviceContext& dc) { dc.pie(box, s, e); }, box)) return;
  auto pts = arc_points(box, s, e, true);
  if (pts.empty()) return;
  pts.push_back({(box.left + box.right - 1) / 2, (box.top + box.bottom - 1) / 2});
  fill_device_region(Region::from_polygon(pts, FillMode::Alternate, shape_limit(0)), state_.brush,
                     true);
  stroke_polyline(pts, true);
}

void DeviceContext::chord(const Rect& r, Point start, Point end) {
  Rect box = to_device(r).normalized();
  Point s = to_device(start), e = to_device(end);
  if (record([box, s, e](DeviceContext& dc) { dc.chord(box, s, e); }, box)) return;
  auto pts = arc_points(box, s, e, true);
  if (pts.empty()) return;
  fill_device_region(Region::from_polygon(pts, FillMode::Alternate, shape_limit(0)), state_.brush,
                     true);
  stroke_polyline(pts, true);
}

void DeviceContext::angle_arc(Point centre, uint32_t radius, float start_degrees,
                              float sweep_degrees) {
  int32_t rad = static_cast<int32_t>(std::min<uint32_t>(radius, 1u << 24));
  double t0 = start_degrees * M_PI / 180.0, sweep = sweep_degrees * M_PI / 180.0;
  int steps = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) * std::max(rad, 1) / 1.5)), 2,
                         kMaxArcSteps);
  std::vector<Point> pts{state_.position};
  for (int i = 0; i <= steps; ++i) {
    double t = t0 + sweep * i / steps;
    Point p{centre.x + static_cast<int32_t>(std::lround(rad * std::cos(t))),
            centre.y - static_cast<int32_t>(std::lround(rad * std::sin(t)))};
    if (pts.back() != p) pts.push_back(p);
  }
  polyline(pts);
  // Move (not draw) to the arc's end, so the end pixel follows the next line's rule.
  move_to(pts.back());
}

Color DeviceContext::set_pixel(Point p, Color c) {
  Point d = to_device(p);
  if (record([d, c](DeviceContext& dc) { dc.set_pixel(d, c); }, {d.x, d.y, d.x + 1, d.y + 1}))
    return c;
  if (!state_.bitmap || !effective_clip().contains(d)) return kColorNone;
  state_.bitmap->set_pixel(d.x, d.y, c);
  return state_.bitmap->pixel(d.x, d.y);
}

Color DeviceContext::pixel(Point p) const {
  Point d = to_device(p);
  if (recording_ || !state_.bitmap || !effective_clip().contains(d)) return kColorNone;
  return state_.bitmap->pixel(d.x, d.y);
}

// --- areas ---

void DeviceContext::fill_rect(const Rect& r, const Brush& brush) {
  Rect box = to_device(r).normalized();
  if (record([box, brush](DeviceContext& dc) { dc.fill_rect(box, brush); }, box)) return;
  fill_device_region(Region(box), brush, false);
}

void DeviceContext::fill_solid_rect(const Rect& r, Color c) { fill_rect(r, Brush::solid(c)); }

void DeviceContext::frame_rect(const Rect& r, const Brush& brush) {
  Rect box = to_device(r).normalized();
  if (record([box, brush](DeviceContext& dc) { dc.frame_rect(box, brush); }, box)) return;
  if (box.is_empty()) return;
  fill_device_region(Region(box).subtracted(Region(box.inflated(-1, -1))), brush, false);
}

void DeviceContext::invert_rect(const Rect& r) {
  Rect box = to_device(r).normalized();
  if (record([box](DeviceContext& dc) { dc.invert_rect(box); }, box)) return;
  if (!state_.bitmap) return;
  Raster raster(*state_.bitmap, effective_clip());
  raster.rect(box, [&](uint32_t* row, int32_t x0, int32_t x1, int32_t) {
    for (int32_t x = x0; x < x1; ++x) row[x] = (~row[x]) & 0xFFFFFFu;
  });
}

void DeviceContext::draw_focus_rect(const Rect& r) {
  Rect box = to_device(r).normalized();
  if (record([box](DeviceContext& dc) { dc.draw_focus_rect(box); }, box)) return;
  if (box.is_empty() || !state_.bitmap) return;
  // Every other pixel of the frame, on a checkerboard fixed to the surface, inverted.
  Region frame = Region(box).subtracted(Region(box.inflated(-1, -1)));
  Raster raster(*state_.bitmap, effective_clip());
  raster.region(frame, [&](uint32_t* row, int32_t x0, int32_t x1, int32_t y) {
    for (int32_t x = x0; x < x1; ++x) {
      if (((x + y) & 1) == 0) row[x] = (~row[x]) & 0xFFFFFFu;
    }
  });
}

void DeviceContext::draw_3d_rect(const Rect& r, Color top_left, Color bottom_right) {
  Rect b = r.normalized();
  if (b.is_empty()) return;
  fill_solid_rect({b.left, b.top, b.right - 1, b.top + 1}, top_left);
  fill_solid_rect({b.left, b.top, b.left + 1, b.bottom - 1}, top_left);
  fill_solid_rect({b.right - 1, b.top, b.right, b.bottom}, bottom_right);
  fill_solid_rect({b.left, b.bottom - 1, b.right, b.bottom}, bottom_right);
}

void DeviceContext::fill_region(const Region& logical, const Brush& brush) {
  Region d = region_to_device(logical);
  if (record([d, brush](DeviceContext& dc) { dc.fill_region(d, brush); }, d.bounding_rect()))
    return;
  fill_device_region(d, brush, false);
}

void DeviceContext::paint_region(const Region& logical) { fill_region(logical, state_.brush); }

void DeviceContext::frame_region(const Region& logical, const Brush& brush, int32_t width,
                                 int32_t height) {
  Region d = region_to_device(logical);
  int32_t w = std::max(device_width(width), 1), h = std::max(device_height(height), 1);
  if (record([d, brush, w, h](DeviceContext& dc) { dc.frame_region(d, brush, w, h); },
             d.bounding_rect())) {
    return;
  }
  // The frame is the part of the region within w pixels (h vertically) of its outside.
  Region inner = d;
  for (int32_t i = 1; i <= w; ++i)
    inner = inner.intersected(d.translated(i, 0)).intersected(d.translated(-i, 0));
  for (int32_t i = 1; i <= h; ++i)
    inner = inner.intersected(d.translated(0, i)).intersected(d.translated(0, -i));
  fill_device_region(d.subtracted(inner), brush, false);
}

void DeviceContext::invert_region(const Region& logical) {
  Region d = region_to_device(logical);
  if (record([d](DeviceContext& dc) { dc.invert_region(d); }, d.bounding_rect())) return;
  if (!state_.bitmap) return;
  Raster raster(*state_.bitmap, effective_clip());
  raster.region(d, [&](uint32_t* row, int32_t x0, int32_t x1, int32_t) {
    for (int32_t x = x0; x < x1; ++x) row[x] = (~row[x]) & 0xFFFFFFu;
  });
}

}  // namespace plat::gfx
