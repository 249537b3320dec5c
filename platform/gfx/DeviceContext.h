#pragma once
// A device context: the painter every window, view and off-screen picture draws with. It draws
// into a bitmap (a memory context), or records its calls into a metafile; a window's context is a
// memory context over the window's surface with a system clip and an origin.
//
// Drawing follows the system's rules so that stored pictures and XOR cursors come out the same:
// a rectangle's right and bottom edges are exclusive, a line's last pixel is not drawn, cosmetic
// pens draw their dashes pixel by pixel, pens and brushes of filled figures combine with the
// destination through the binary raster operation, blits through the ternary one.
//
// Coordinates are logical: device = (logical - window origin) * viewport extent / window extent
// + viewport origin. Clip regions are given in device coordinates; everything else in logical.
//
// Not thread-safe: a context belongs to the thread that draws with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/RasterOp.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/TextFormat.h"
#include "platform/gfx/TextMetrics.h"

namespace plat::gfx {

class Metafile;
struct Icon;
namespace detail {
class FontInstance;
}

// Mapping modes that the drawing code uses (the system's numbers).
enum class MapMode : int32_t { Text = 1, Isotropic = 7, Anisotropic = 8 };
// How stretch_blt() combines the pixels that fall together when it shrinks (the system's
// numbers): AND, OR, keep one, or average.
enum class StretchMode : int32_t {
  BlackOnWhite = 1,
  WhiteOnBlack = 2,
  ColorOnColor = 3,
  Halftone = 4
};
enum class ArcDirection : int32_t { CounterClockwise = 1, Clockwise = 2 };

class DeviceContext {
 public:
  // A memory context with the 1x1 monochrome bitmap selected, as a freshly created compatible
  // context has; select a bitmap before drawing.
  DeviceContext();
  // A memory context drawing into the bitmap.
  explicit DeviceContext(std::shared_ptr<Bitmap> target);
  // A context recording into a metafile. The frame is the picture's size in 0.01 mm; an empty
  // frame is taken from the bounds of what is drawn.
  static std::unique_ptr<DeviceContext> for_metafile(const Rect& frame_hmm = {});
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // --- target ---
  // Selects a bitmap into a memory context; returns the previous one.
  std::shared_ptr<Bitmap> select_bitmap(std::shared_ptr<Bitmap> bitmap);
  const std::shared_ptr<Bitmap>& bitmap() const;
  // A new bitmap in this context's format: monochrome while a monochrome bitmap is selected
  // (as in a fresh memory context), else 32-bit colour. Blank (black) pixels.
  std::shared_ptr<Bitmap> compatible_bitmap(Size size) const;
  bool is_recording() const { return recording_ != nullptr; }
  // Ends the recording and hands over the picture; null when this context does not record.
  std::shared_ptr<const Metafile> close_metafile();
  // What the device can do (the system's index numbers); a memory or metafile context reports
  // the virtual screen's values, except the colour depth of a monochrome bitmap.
  int32_t device_caps(int32_t index) const;
  // The clip that the window system imposes (device coordinates), below the application's
  // clip; none for a memory context.
  void set_system_clip(std::optional<Region> device_region);

  // --- state ---
  // Saves the state; returns the new depth (1 for the first save).
  int32_t save();
  // Restores a saved state: a positive level restores that level, a negative one counts back
  // from the latest (-1 the latest). False when there is no such level.
  bool restore(int32_t level = -1);

  Pen select_pen(const Pen& pen);
  Brush select_brush(const Brush& brush);
  Font select_font(const Font& font);
  const Pen& pen() const { return state_.pen; }
  const Brush& brush() const { return state_.brush; }
  const Font& font() const { return state_.font; }

  Color set_text_color(Color c);
  Color set_bk_color(Color c);
  BkMode set_bk_mode(BkMode mode);
  Rop2 set_rop2(Rop2 op);
  uint32_t set_text_align(uint32_t align);
  FillMode set_poly_fill_mode(FillMode mode);
  StretchMode set_stretch_blt_mode(StretchMode mode);
  ArcDirection set_arc_direction(ArcDirection dir);
  Point set_brush_origin(Point device_origin);
  Color text_color() const { return state_.text_color; }
  Color bk_color() const { return state_.bk_color; }
  BkMode bk_mode() const { return state_.bk_mode; }
  Rop2 rop2() const { return state_.rop2; }
  uint32_t text_align() const { return state_.text_align; }
  FillMode poly_fill_mode() const { return state_.fill_mode; }
  StretchMode stretch_blt_mode() const { return state_.stretch_mode; }
  ArcDirection arc_direction() const { return state_.arc_direction; }
  Point brush_origin() const { return state_.brush_origin; }

  // --- mapping ---
  MapMode set_map_mode(MapMode mode);
  Point set_window_org(Point p);
  Point set_viewport_org(Point p);
  Point offset_window_org(int32_t dx, int32_t dy);
  Point offset_viewport_org(int32_t dx, int32_t dy);
  // Extents count only in the isotropic and anisotropic modes.
  Size set_window_ext(Size s);
  Size set_viewport_ext(Size s);
  MapMode map_mode() const { return state_.map_mode; }
  Point window_org() const { return state_.window_org; }
  Point viewport_org() const { return state_.viewport_org; }
  Point to_device(Point p) const;
  Point to_logical(Point p) const;
  Rect to_device(const Rect& r) const;
  Rect to_logical(const Rect& r) const;

  // --- clipping (regions in device coordinates) ---
  // Replaces the application's clip with a copy of the region; null removes it.
  RegionKind select_clip_region(const Region* device_region);
  RegionKind combine_clip_region(const Region& device_region, RegionOp op);
  RegionKind intersect_clip_rect(const Rect& logical);
  RegionKind exclude_clip_rect(const Rect& logical);
  RegionKind offset_clip_region(int32_t dx, int32_t dy);
  // The application's clip in device coordinates; nothing when none is set.
  std::optional<Region> clip_region() const { return state_.clip; }
  // The smallest rectangle around what may be drawn, in logical coordinates.
  Rect clip_box() const;
  bool pt_visible(Point logical) const;
  bool rect_visible(const Rect& logical) const;

  // --- lines and figures ---
  Point move_to(Point p);
  Point current_position() const { return state_.position; }
  void line_to(Point p);
  void polyline(std::span<const Point> points);
  void polyline_to(std::span<const Point> points);
  void poly_polyline(std::span<const Point> points, std::span<const int32_t> counts);
  // A polyline whose points never step left, as a graph's trace is. A pen wider than one pixel
  // draws it column by column: the one-pixel line through the points, grown by the pen's round
  // tip, each pixel painted once; where many points share a column this costs far less than
  // polyline(). Its sloped edges may differ from polyline()'s by a pixel. A one-pixel pen, or
  // points that step left, draw as polyline() does.
  void polyline_columns(std::span<const Point> points);
  void polygon(std::span<const Point> points);
  // A polygon of two lines over the same columns (a graph's band): points 0 .. n - 1 a line whose
  // points never step left, points n .. 2n - 1 a line back over the columns of the first, in
  // reverse. Filled from each column's crossings, with the pixels polygon() gives in alternate
  // mode and at a small part of its cost; any other polygon, fill mode or a recording draws as
  // polygon().
  void polygon_columns(std::span<const Point> points);
  void poly_polygon(std::span<const Point> points, std::span<const int32_t> counts);
  void rectangle(const Rect& r);
  void round_rect(const Rect& r, Size corner);
  void ellipse(const Rect& r);
  // The part of the ellipse in r from the ray through `start` to the ray through `end`, in the
  // arc direction (counter-clockwise unless set otherwise).
  void arc(const Rect& r, Point start, Point end);
  void arc_to(const Rect& r, Point start, Point end);
  void pie(const Rect& r, Point start, Point end);
  void chord(const Rect& r, Point start, Point end);
  // A line from the current position to the start of a circular arc, then the arc; angles in
  // degrees, counter-clockwise from the x axis. The current position moves to the arc's end.
  void angle_arc(Point centre, uint32_t radius, float start_degrees, float sweep_degrees);
  Color set_pixel(Point p, Color c);
  Color pixel(Point p) const;

  // --- areas ---
  // Fills with the brush, ignoring the binary raster operation.
  void fill_rect(const Rect& r, const Brush& brush);
  void fill_solid_rect(const Rect& r, Color c);
  // A one-pixel frame painted with the brush.
  void frame_rect(const Rect& r, const Brush& brush);
  void invert_rect(const Rect& r);
  // The dotted frame of the keyboard focus, drawn by XOR so that drawing it again removes it.
  void draw_focus_rect(const Rect& r);
  void draw_3d_rect(const Rect& r, Color top_left, Color bottom_right);
  // A bevelled edge (see Edge.h); with the Adjust flag, r shrinks to the inside of the edge.
  bool draw_edge(Rect& r, uint32_t edge, uint32_t sides);
  void fill_region(const Region& logical, const Brush& brush);
  void paint_region(const Region& logical);
  void frame_region(const Region& logical, const Brush& brush, int32_t width, int32_t height);
  void invert_region(const Region& logical);

  // --- blits ---
  // Paints the rectangle with the selected brush through a ternary raster operation.
  void pat_blt(const Rect& r, uint32_t rop);
  // Copies from another context's bitmap through a ternary raster operation. A colour source
  // copied into a monochrome target turns the source context's background colour white and all
  // else black; a monochrome source turns black into this context's text colour and white into
  // its background colour. False when the source has no pixels (a recording context).
  bool bit_blt(Point dst, Size size, const DeviceContext& src, Point src_pt, uint32_t rop);
  bool bit_blt(Point dst, Size size, const Bitmap& src, Point src_pt, uint32_t rop,
               Color src_bk = 0xFFFFFF);
  // Stretches src into dst; a negative width or height on either side mirrors the picture.
  // Enlarging repeats pixels; shrinking combines them by the stretch mode.
  bool stretch_blt(const Rect& dst, const DeviceContext& src, const Rect& src_rect, uint32_t rop);
  bool stretch_blt(const Rect& dst, const Bitmap& src, const Rect& src_rect, uint32_t rop,
                   Color src_bk = 0xFFFFFF);
  // Copies src stretched into dst, leaving the pixels of the transparent colour out.
  bool transparent_blt(const Rect& dst, const Bitmap& src, const Rect& src_rect, Color transparent);
  // Blends src over dst by its alpha channel (when it has one) times the constant alpha.
  bool alpha_blend(const Rect& dst, const Bitmap& src, const Rect& src_rect,
                   uint8_t constant_alpha);
  // Draws an icon or cursor: the mask ANDed, then the image XORed (or blended by its alpha).
  void draw_icon(Point p, const Icon& icon);
  void draw_icon(const Rect& r, const Icon& icon);

  // --- text (UTF-8) ---
  void text_out(Point p, std::string_view text);
  // Text with an optional opaque or clipping rectangle and optional per-character advances.
  void ext_text_out(Point p, uint32_t options, const Rect* rect, std::string_view text,
                    std::span<const int32_t> advances = {});
  // Lays text out in r; returns the height of the text. With CalcRect nothing is drawn and r's
  // right and bottom are set to fit the text.
  int32_t draw_text(std::string_view text, Rect& r, uint32_t flags);
  Size text_extent(std::string_view text) const;
  TextMetrics text_metrics() const;
  // The advance of each character in logical units.
  std::vector<int32_t> char_widths(std::string_view text) const;
  // How many characters fit in max_width, and the extent of those that do.
  int32_t fit_count(std::string_view text, int32_t max_width, Size* extent = nullptr) const;

 private:
  friend class Metafile;
  struct Recording;
  struct State {
    Pen pen;
    Brush brush;
    Font font;
    Color text_color = 0x000000;
    Color bk_color = 0xFFFFFF;
    BkMode bk_mode = BkMode::Opaque;
    Rop2 rop2 = Rop2::CopyPen;
    uint32_t text_align = 0;
    FillMode fill_mode = FillMode::Alternate;
    StretchMode stretch_mode = StretchMode::BlackOnWhite;
    ArcDirection arc_direction = ArcDirection::CounterClockwise;
    Point brush_origin;
    Point position;
    MapMode map_mode = MapMode::Text;
    Point window_org;
    Point viewport_org;
    Size window_ext{1, 1};
    Size viewport_ext{1, 1};
    std::optional<Region> clip;
    std::shared_ptr<Bitmap> bitmap;
  };

  explicit DeviceContext(std::unique_ptr<Recording> recording);
  void reset_state_for_playback();
  const Region& effective_clip() const;
  Rect shape_limit(int32_t margin) const;
  void clip_changed() { effective_clip_.reset(); }
  bool identity_mapping() const;
  int32_t device_width(int32_t logical) const;
  int32_t device_height(int32_t logical) const;
  std::vector<Point> to_device(std::span<const Point> pts) const;
  Region region_to_device(const Region& logical) const;

  // Device-coordinate primitives, shared by the public calls and metafile playback.
  void stroke_polyline(const std::vector<Point>& device_points, bool closed);
  void stroke_columns(const std::vector<Point>& device_points, int32_t device_width);
  void fill_band_columns(const std::vector<Point>& device_points);
  void fill_device_region(const Region& device, const Brush& brush, bool use_rop2);
  void paint_pen_region(const Region& device);
  void draw_glyph_run(Point device_origin, std::u32string_view text,
                      std::span<const int32_t> advances, bool measure_only, Size* extent);
  bool blit(const Rect& dst_device, const Bitmap* src, Rect src_rect, uint32_t rop, Color src_bk);
  // In a recording context, keeps fn to be played back and returns true.
  bool record(std::function<void(DeviceContext&)> fn, const Rect& device_bounds = {});
  void record_state();
  void play_clip(const std::optional<Region>& recorded);
  void figure_outline(const Region& inner, const Region& outer);
  std::vector<Point> arc_points(const Rect& device_box, Point start, Point end,
                                bool full_sweep_on_equal) const;

  // The upright face of the selected font at this context's scale, kept for the next text
  // measured or drawn with the same font (a list measures thousands of labels in a row).
  std::shared_ptr<detail::FontInstance> upright_font(double scale) const;

  State state_;
  std::vector<State> saved_;
  struct UprightFont {
    Font font;
    double scale = 0;
    std::shared_ptr<detail::FontInstance> instance;
  };
  mutable UprightFont upright_font_;
  std::optional<Region> system_clip_;
  mutable std::optional<Region> effective_clip_;
  std::unique_ptr<Recording> recording_;
  // While metafiles play (one inside another): the clip each player had, below the picture's
  // own clips.
  std::vector<std::optional<Region>> playback_base_clips_;
};

}  // namespace plat::gfx
