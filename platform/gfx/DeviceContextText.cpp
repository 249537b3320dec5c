// Text output and measuring of device contexts: glyph runs, the reference point and background
// of text_out, and the line layout of draw_text.

#include <algorithm>
#include <cmath>

#include "platform/base/Utf8.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/Raster.h"
#include "platform/gfx/Recording.h"

namespace plat::gfx {

using detail::Raster;

namespace {

std::u32string decode(std::string_view text) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is room enough.
  out.reserve(text.size());
  size_t pos = 0;
  char32_t cp = 0;
  while (next_utf8(text, pos, cp)) out.push_back(cp);
  return out;
}

std::string encode(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

}  // namespace

// Keeps the last unrotated font instance and looks up another one when the font or the scale
// changes. A failed lookup stays null and is tried again on the next call. Measuring goes through
// this instance whatever the escapement, so its metrics and advances are lengths along the
// baseline in device pixels.
std::shared_ptr<detail::FontInstance> DeviceContext::upright_font(double scale) const {
  UprightFont& kept = upright_font_;
  if (!kept.instance || kept.scale != scale || !(kept.font == state_.font)) {
    kept.instance = detail::font_instance(state_.font, scale, 0);
    kept.font = state_.font;
    kept.scale = scale;
  }
  return kept.instance;
}

namespace {

double font_scale(const DeviceContext& dc) {
  // Device pixels per logical unit, vertically; fonts scale with the mapping.
  Point a = dc.to_device({0, 0}), b = dc.to_device({0, 1000});
  // Points are whole pixels, so a long distance keeps the fraction: 1000 units mapped to 1500
  // pixels give 1.5. The absolute value covers mappings whose y axis points up.
  double s = std::abs(b.y - a.y) / 1000.0;
  // A mapping that collapses the height to nothing falls back to 1, which keeps to_logical_length
  // from dividing by zero.
  return s > 0 ? s : 1.0;
}

int32_t to_logical_length(double scale, int32_t device) {
  return static_cast<int32_t>(std::lround(device / scale));
}

}  // namespace

// Lays out and paints one run. `origin` and `advances` are already in device pixels, and so is the
// extent returned, which is measured along the baseline and not as the box around rotated text.
// Without a font the extent is zero and nothing is painted.
void DeviceContext::draw_glyph_run(Point origin, std::u32string_view text,
                                   std::span<const int32_t> advances, bool measure_only,
                                   Size* extent) {
  double scale = font_scale(*this);
  auto upright = upright_font(scale);
  if (!upright) {
    if (extent) *extent = {};
    return;
  }
  const auto& m = upright->metrics();
  std::vector<int32_t> adv(text.size());
  int32_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Advances may be fewer than the characters; the rest take the font's own.
    adv[i] = i < advances.size() ? advances[i] : upright->advance(text[i]);
    width += adv[i];
  }
  // The extent is set before the early return, so a caller that is measuring or recording still
  // gets it.
  if (extent) *extent = {width, m.ascent + m.descent};
  if (measure_only || recording_ || !state_.bitmap) return;

  int32_t angle = state_.font.escapement;
  // The escapement counts tenths of a degree, counterclockwise. For 900 the baseline direction
  // (ux, uy) is (0, -1), up the screen, and "downwards" (vx, vy) is (1, 0), to the right.
  double rad = angle * M_PI / 1800.0;
  double ux = std::cos(rad), uy = -std::sin(rad);  // along the baseline, on screen
  double vx = -uy, vy = ux;                        // downwards from the baseline
  // Full turns get exact unit vectors, free of the small errors of sine and cosine, to match the
  // upright glyphs chosen for them below.
  if (angle % 3600 == 0) {
    ux = 1;
    uy = 0;
    vx = 0;
    vy = 1;
  }
  // The reference point to the start of the baseline.
  uint32_t align = state_.text_align;
  // Offsets are along and across the baseline and are turned with the text afterwards. With a
  // width of 40, right alignment starts the run 40 pixels before the reference point. The default
  // vertical case takes the point as the top of the text, so the baseline lies one ascent below
  // it.
  double off_u = 0, off_v = 0;
  switch (align & text_align::HorizontalMask) {
    case text_align::Right:
      off_u = -width;
      break;
    case text_align::Center:
      off_u = -width / 2;
      break;
    default:
      break;
  }
  switch (align & text_align::VerticalMask) {
    case text_align::Baseline:
      break;
    case text_align::Bottom:
      off_v = -m.descent;
      break;
    default:
      off_v = m.ascent;
      break;
  }
  double bx = origin.x + off_u * ux + off_v * vx;
  double by = origin.y + off_u * uy + off_v * vy;

  // Turns a box given in baseline coordinates, v growing downwards, into a device region. The
  // corners are rounded after the rotation, so background, underline and strike-out follow the
  // slope of the text.
  auto quad = [&](double u0, double v0, double u1, double v1) {
    std::vector<Point> pts;
    for (auto [u, v] : {std::pair{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}) {
      pts.push_back({static_cast<int32_t>(std::lround(bx + u * ux + v * vx)),
                     static_cast<int32_t>(std::lround(by + u * uy + v * vy))});
    }
    return Region::from_polygon(pts, FillMode::Alternate, shape_limit(0));
  };
  Bitmap& bm = *state_.bitmap;
  // The background must go down before the glyphs, since their soft edges blend with what is
  // already in the bitmap.
  if (state_.bk_mode == BkMode::Opaque && width > 0) {
    Brush bk = Brush::solid(state_.bk_color);
    fill_device_region(quad(0, -m.ascent, width, m.descent), bk, false);
  }

  // Only the glyph shapes come from the rotated instance. The advances stay those of the upright
  // one, so the painted length agrees with the measured one.
  auto rotated = angle % 3600 == 0 ? upright : detail::font_instance(state_.font, scale, angle);
  if (!rotated) return;
  uint32_t color = bm.storable(state_.text_color);
  // Without intermediate shades, a pixel is either set in full, from a coverage of 128 up, or left
  // alone.
  bool mono = bm.is_monochrome() || rotated->monochrome();
  Raster raster(bm, effective_clip());
  if (raster.empty()) return;
  double pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const detail::Glyph& g = rotated->glyph(text[i]);
    // `pen` holds the distance along the baseline and rounding happens per glyph from that sum, so
    // rounding errors don't add up over a long slanted run.
    int32_t gx = static_cast<int32_t>(std::lround(bx + pen * ux)) + g.left;
    int32_t gy = static_cast<int32_t>(std::lround(by + pen * uy)) - g.top;
    pen += adv[i];
    for (int32_t row = 0; row < g.height; ++row) {
      const uint8_t* cov = g.coverage.data() + static_cast<size_t>(row) * g.width;
      raster.span(gy + row, gx, gx + g.width, [&](uint32_t* line, int32_t x0, int32_t x1, int32_t) {
        for (int32_t x = x0; x < x1; ++x) {
          // Clipping can make x0 start to the right of gx, so the coverage is indexed from the
          // glyph's own left edge.
          uint32_t a = cov[x - gx];
          if (a == 0) continue;
          if (mono || a == 255) {
            if (!mono || a >= 128) line[x] = color;
            continue;
          }
          uint32_t d = line[x], out = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            uint32_t sc = (color >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
            // Adding 127 rounds the division to the nearest value. Black text at coverage 128 over
            // a white channel gives (0 + 255 * 127 + 127) / 255 = 127.
            out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
          }
          line[x] = out;
        }
      });
    }
  }
  // Underline and strike-out are laid over the finished glyphs as turned boxes. The underline
  // offset counts down from the baseline, the strike-out offset up from it, hence the minus sign.
  Brush ink = Brush::solid(state_.text_color);
  if (state_.font.underline && width > 0) {
    fill_device_region(
        quad(0, m.underline_offset, width, m.underline_offset + m.underline_thickness), ink, false);
  }
  if (state_.font.strike_out && width > 0) {
    fill_device_region(quad(0, -m.strike_offset, width, -m.strike_offset + m.strike_thickness), ink,
                       false);
  }
}

void DeviceContext::text_out(Point p, std::string_view text) { ext_text_out(p, 0, nullptr, text); }

// Converts its input to device pixels, measures the run, moves the current position if asked, and
// then either records the call or paints it. The measuring comes first because both the new
// position and the recorded bounds depend on it.
void DeviceContext::ext_text_out(Point p, uint32_t options, const Rect* rect, std::string_view text,
                                 std::span<const int32_t> advances) {
  double scale = font_scale(*this);
  bool update_cp = (state_.text_align & text_align::UpdateCp) != 0;
  // With UpdateCp the text starts at the current position and `p` is ignored.
  Point origin = to_device(update_cp ? state_.position : p);
  std::optional<Rect> drect;
  if (rect) drect = to_device(*rect).normalized();
  std::vector<int32_t> dev_adv;
  for (int32_t a : advances) dev_adv.push_back(static_cast<int32_t>(std::lround(a * scale)));
  std::u32string chars = decode(text);

  Size ext;
  draw_glyph_run(origin, chars, dev_adv, true, &ext);
  if (update_cp) {
    double rad = state_.font.escapement * M_PI / 1800.0;
    int32_t sign = (state_.text_align & text_align::HorizontalMask) == text_align::Right ? -1 : 1;
    // Left-aligned text moves the position to its end, right-aligned text moves it back by the
    // same length, and centred text leaves it. The y part is subtracted because device rows grow
    // downwards.
    if ((state_.text_align & text_align::HorizontalMask) != text_align::Center) {
      Point end{origin.x + sign * static_cast<int32_t>(std::lround(ext.cx * std::cos(rad))),
                origin.y - sign * static_cast<int32_t>(std::lround(ext.cx * std::sin(rad)))};
      state_.position = to_logical(end);
    }
  }
  if (recording_) {
    std::string copy(text);
    // The bounds are generous: an extent of 100 by 20 grows by 120 at the left and right and by 20
    // above and below, which leaves room for text aligned to the left of its origin.
    Rect bounds = Rect::from_origin(origin, ext).inflated(ext.cx + ext.cy, ext.cy);
    if (drect) bounds = bounds.united(*drect);
    // The position has already been moved here. With UpdateCp left in, a replay would start from
    // the target's position instead of the recorded origin.
    uint32_t align = state_.text_align & ~text_align::UpdateCp;
    // The text and the rectangle are captured as copies, because the caller's view and pointer may
    // be gone by the time of the replay.
    record(
        [origin, options, drect, copy, dev_adv, align](DeviceContext& dc) {
          uint32_t saved = dc.state_.text_align;
          dc.state_.text_align = align;
          dc.ext_text_out(origin, options, drect ? &*drect : nullptr, copy, dev_adv);
          dc.state_.text_align = saved;
        },
        bounds);
    return;
  }
  if (drect && (options & text_out_option::Opaque)) {
    fill_device_region(Region(*drect), Brush::solid(state_.bk_color), false);
  }
  // The optional also remembers the case of no clip at all, so restoring it brings back exactly
  // that state. clip_changed() follows both assignments to the clip.
  std::optional<Region> saved_clip;
  if (drect && (options & text_out_option::Clipped)) {
    saved_clip = state_.clip;
    state_.clip = state_.clip ? state_.clip->intersected(Region(*drect)) : Region(*drect);
    clip_changed();
  }
  draw_glyph_run(origin, chars, dev_adv, false, nullptr);
  if (drect && (options & text_out_option::Clipped)) {
    state_.clip = std::move(saved_clip);
    clip_changed();
  }
}

// Adds up the device advances and converts the sum once, so the result can differ from the sum of
// char_widths. Three advances of 5 at scale 2 give 15 / 2, rounded to 8, while the single widths
// round to 3 and add up to 9.
Size DeviceContext::text_extent(std::string_view text) const {
  double scale = font_scale(*this);
  auto inst = upright_font(scale);
  if (!inst) return {};
  int32_t w = 0;
  size_t pos = 0;
  char32_t cp = 0;
  while (next_utf8(text, pos, cp)) w += inst->advance(cp);
  const auto& m = inst->metrics();
  return {to_logical_length(scale, w), to_logical_length(scale, m.ascent + m.descent)};
}

// Gives one entry per decoded code point, not per byte; without a font the entries are 0.
std::vector<int32_t> DeviceContext::char_widths(std::string_view text) const {
  double scale = font_scale(*this);
  std::vector<int32_t> out;
  auto inst = upright_font(scale);
  size_t pos = 0;
  char32_t cp = 0;
  while (next_utf8(text, pos, cp))
    out.push_back(inst ? to_logical_length(scale, inst->advance(cp)) : 0);
  return out;
}

// Counts code points from the start until the next one would pass `max_width`; an exact fit still
// counts. The extent covers the characters counted.
int32_t DeviceContext::fit_count(std::string_view text, int32_t max_width, Size* extent) const {
  auto widths = char_widths(text);
  int32_t w = 0, n = 0;
  for (int32_t cw : widths) {
    if (w + cw > max_width) break;
    w += cw;
    ++n;
  }
  if (extent) *extent = {w, text_metrics().height};
  return n;
}

// Sizes, weight and pitch come from the font instance, while the style flags and the charset
// repeat what the selected font asked for. Without an instance the defaults are returned.
TextMetrics DeviceContext::text_metrics() const {
  double scale = font_scale(*this);
  TextMetrics tm;
  auto inst = upright_font(scale);
  if (!inst) return tm;
  const auto& m = inst->metrics();
  auto L = [&](int32_t v) { return to_logical_length(scale, v); };
  tm.ascent = L(m.ascent);
  tm.descent = L(m.descent);
  // Rounded from the sum, so it may differ from ascent plus descent: 5 and 5 at scale 2 give 3 and
  // 3, but a height of 5.
  tm.height = L(m.ascent + m.descent);
  tm.internal_leading = L(m.internal_leading);
  tm.external_leading = L(m.external_leading);
  tm.ave_char_width = L(m.ave_char_width);
  tm.max_char_width = L(m.max_char_width);
  tm.weight = m.weight;
  tm.italic = state_.font.italic;
  tm.underlined = state_.font.underline;
  tm.struck_out = state_.font.strike_out;
  tm.pitch_and_family = m.pitch_and_family;
  tm.charset = state_.font.charset;
  return tm;
}

// --- draw_text ---

namespace {

// A laid-out line with its ampersands already resolved. `prefix_at` indexes code points of `text`,
// and -1 means no underline.
struct Line {
  std::u32string text;
  int32_t prefix_at = -1;  // the character to underline, from an ampersand
};

}  // namespace

// Works in stages: split into paragraphs, resolve ampersands, wrap, shorten with dots, then either
// measure or draw. `r` is changed only for CalcRect. The result is a height in logical units.
int32_t DeviceContext::draw_text(std::string_view text_utf8, Rect& r, uint32_t flags) {
  using namespace draw_text_flag;
  std::u32string text = decode(text_utf8);
  TextMetrics tm = text_metrics();
  // With TabStop, bits 8..15 give the characters per tab stop and are no other flags.
  int32_t tab_chars = 8;
  if (flags & TabStop) {
    tab_chars = std::max<int32_t>(1, static_cast<int32_t>((flags >> 8) & 0xFF));
    flags &= ~0x0000FF00u;
    flags |= ExpandTabs;
  }
  int32_t line_height = tm.height + ((flags & ExternalLeading) ? tm.external_leading : 0);
  // At least 1, since the tab arithmetic below divides by it and the average width is 0 without a
  // font.
  int32_t tab_width = std::max(1, tab_chars * tm.ave_char_width);

  auto width_of = [&](std::u32string_view s) {
    int32_t w = 0;
    for (int32_t cw : char_widths(encode(s))) w += cw;
    // Tabs advance to the next stop.
    if (flags & ExpandTabs) {
      w = 0;
      std::u32string run;
      for (char32_t c : s) {
        if (c == U'\t') {
          if (!run.empty()) w += text_extent(encode(run)).cx;
          run.clear();
          // A tab moves on even from an exact stop: with stops every 40, a width of 25 becomes 40
          // and a width of 40 becomes 80.
          w = (w / tab_width + 1) * tab_width;
        } else {
          run.push_back(c);
        }
      }
      if (!run.empty()) w += text_extent(encode(run)).cx;
    }
    return w;
  };

  // Paragraphs: the whole text on one line, or split at line ends.
  std::vector<std::u32string> paragraphs;
  // Line ends are dropped without a space in their place, so "a\nb" becomes "ab".
  if (flags & SingleLine) {
    std::u32string one;
    for (char32_t c : text) {
      if (c != U'\r' && c != U'\n') one.push_back(c);
    }
    paragraphs.push_back(std::move(one));
  } else {
    std::u32string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c == U'\r' || c == U'\n') {
        paragraphs.push_back(std::move(cur));
        cur.clear();
        // A carriage return and line feed pair counts as one line end.
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      } else {
        cur.push_back(c);
      }
    }
    // The rest after the last line end is a paragraph even when empty, so "a\n" makes two lines
    // and an empty text makes one.
    paragraphs.push_back(std::move(cur));
  }

  // Ampersands: "&&" is one ampersand, "&x" underlines x.
  auto strip_prefix = [&](const std::u32string& in) {
    Line line;
    if (flags & NoPrefix) {
      line.text = in;
      return line;
    }
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] == U'&') {
        // A lone ampersand at the very end is dropped.
        if (i + 1 >= in.size()) break;
        ++i;
        // The index is taken after stripping: "&File" becomes "File" with index 0. With several
        // marks the last one wins.
        if (in[i] != U'&') line.prefix_at = static_cast<int32_t>(line.text.size());
      }
      line.text.push_back(in[i]);
    }
    return line;
  };

  int32_t max_width = r.width();
  std::vector<Line> lines;
  for (const auto& para : paragraphs) {
    Line full = strip_prefix(para);
    if (!(flags & WordBreak) || (flags & SingleLine) || width_of(full.text) <= max_width) {
      lines.push_back(std::move(full));
      continue;
    }
    // Breaks at spaces; a word wider than the rectangle keeps a line of its own.
    size_t start = 0;
    const std::u32string& t = full.text;
    while (start < t.size()) {
      // Takes one word at a time, together with the spaces before it, and remembers the last end
      // that fitted. The first word is accepted whatever its width, which guarantees progress.
      // With room for seven equal characters, "one two three" fits up to 3, then 7, and 13 is too
      // wide; the line is "one two" and the next starts at 8.
      size_t end = start, last_fit = std::u32string::npos;
      while (end < t.size()) {
        size_t word_end = end;
        while (word_end < t.size() && t[word_end] == U' ') ++word_end;
        while (word_end < t.size() && t[word_end] != U' ') ++word_end;
        if (width_of(std::u32string_view(t).substr(start, word_end - start)) > max_width &&
            last_fit != std::u32string::npos) {
          break;
        }
        last_fit = word_end;
        end = word_end;
      }
      Line piece;
      piece.text = t.substr(start, last_fit - start);
      while (!piece.text.empty() && piece.text.back() == U' ') piece.text.pop_back();
      // The underline goes to the piece that holds its character, with the index counted from that
      // piece's start.
      if (full.prefix_at >= static_cast<int32_t>(start) &&
          full.prefix_at < static_cast<int32_t>(last_fit)) {
        piece.prefix_at = full.prefix_at - static_cast<int32_t>(start);
      }
      lines.push_back(std::move(piece));
      start = last_fit;
      while (start < t.size() && t[start] == U' ') ++start;
    }
  }

  if (flags & (EndEllipsis | PathEllipsis | WordEllipsis)) {
    const std::u32string dots = U"...";
    for (auto& line : lines) {
      if (width_of(line.text) <= max_width) continue;
      // The marked character may be among those cut, so a shortened line loses its underline.
      line.prefix_at = -1;
      // A path keeps its last component and loses the folders before it: "C:\...\file.vrf".
      size_t slash = line.text.find_last_of(U"\\/");
      if ((flags & PathEllipsis) && slash != std::u32string::npos && slash > 0) {
        std::u32string head = line.text.substr(0, slash), tail = line.text.substr(slash);
        while (!head.empty() && width_of(head + dots + tail) > max_width) head.pop_back();
        // The tail starts with the slash itself. If it is too wide even with no head left, the
        // line falls through to being cut at its end.
        if (width_of(head + dots + tail) <= max_width) {
          line.text = head + dots + tail;
          continue;
        }
      }
      while (!line.text.empty() && width_of(line.text + dots) > max_width) line.text.pop_back();
      // The dots are added even when they alone are wider than the rectangle.
      line.text += dots;
    }
  }

  int32_t widest = 0;
  for (const auto& line : lines) widest = std::max(widest, width_of(line.text));
  int32_t total = line_height * static_cast<int32_t>(lines.size());
  // An empty text still has one empty line in `lines`, but its height counts as 0.
  if (text.empty()) total = 0;

  // Measuring ends here without drawing; the top left corner of `r` stays put.
  if (flags & CalcRect) {
    r.right = r.left + widest;
    r.bottom = r.top + total;
    return total;
  }

  int32_t y = r.top;
  if (flags & SingleLine) {
    if (flags & VCenter)
      y = r.top + (r.height() - line_height) / 2;
    else if (flags & Bottom)
      y = r.bottom - line_height;
  }
  int32_t first_y = y;
  int32_t depth = 0;
  // `depth` stays 0 under NoClip, so the restore at the end is skipped along with the save.
  if (!(flags & NoClip)) {
    depth = save();
    intersect_clip_rect(r);
  }
  // The points computed below are top left corners. Setting these two flags also clears UpdateCp,
  // under which text_out would ignore them.
  uint32_t old_align = set_text_align(text_align::Left | text_align::Top);
  for (const auto& line : lines) {
    int32_t w = width_of(line.text);
    int32_t x = r.left;
    if (flags & Center)
      x = r.left + (r.width() - w) / 2;
    else if (flags & Right)
      x = r.right - w;
    if (!(flags & PrefixOnly)) {
      // Text between tabs is drawn run by run with the same stop arithmetic as width_of, so
      // drawing, alignment and underline agree. Stops count from the line's start `x`, not from
      // the rectangle's edge.
      if (flags & ExpandTabs) {
        std::u32string run;
        int32_t at = 0;
        auto flush = [&] {
          if (run.empty()) return;
          text_out({x + at, y}, encode(run));
          at += text_extent(encode(run)).cx;
          run.clear();
        };
        for (char32_t c : line.text) {
          if (c == U'\t') {
            flush();
            at = (at / tab_width + 1) * tab_width;
          } else {
            run.push_back(c);
          }
        }
        flush();
      } else {
        text_out({x, y}, encode(line.text));
      }
    }
    // PrefixOnly skips the text but still reaches this point, so the underline can be drawn alone.
    // It starts after the width of the characters before the marked one, just below the baseline.
    if (line.prefix_at >= 0 && !(flags & HidePrefix)) {
      std::u32string before = line.text.substr(0, static_cast<size_t>(line.prefix_at));
      int32_t ux = x + width_of(before);
      int32_t uw = width_of(line.text.substr(static_cast<size_t>(line.prefix_at), 1));
      int32_t uy = y + tm.ascent + 1;
      fill_solid_rect({ux, uy, ux + uw, uy + 1}, state_.text_color);
    }
    y += line_height;
  }
  set_text_align(old_align);
  if (depth) restore(depth);
  // For a placed single line the result reaches from the rectangle's top to the line's bottom: 5 +
  // 20 = 25 in the example of a 20 high line centred in 30.
  if ((flags & SingleLine) && (flags & (VCenter | Bottom))) return first_y - r.top + line_height;
  return total;
}

}  // namespace plat::gfx
