// Blits of device contexts: pattern, bit-block and stretched copies through the ternary raster
// operations, transparent and blended copies, icons.

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Raster.h"
#include "platform/gfx/Recording.h"

namespace plat::gfx {

using detail::BrushTile;
using detail::Raster;

namespace {

// Source pixel to destination terms: a monochrome source takes the destination's text colour
// for black and background colour for white; a colour source copied to monochrome is white
// where it matches the source's background colour.
struct SourceConverter {
  // blit() fills these in once per call: text and bk already in the form the target bitmap stores,
  // src_bk with its top byte cleared. The per-pixel call can then compare and return them without
  // converting again.
  bool src_mono;
  bool dst_mono;
  uint32_t text;
  uint32_t bk;
  uint32_t src_bk;
  uint32_t operator()(uint32_t s) const {
    // Any non-zero colour bits in a monochrome source count as white; only a pixel of exactly zero
    // takes the text colour.
    if (src_mono && !dst_mono) return (s & 0xFFFFFFu) ? bk : text;
    if (!src_mono && dst_mono) return (s & 0xFFFFFFu) == src_bk ? 0xFFFFFFu : 0u;
    return s;
  }
  // When both sides are of the same kind the pixels pass through unchanged, which is one of the
  // conditions for copying whole rows in blit().
  bool identity() const { return src_mono == dst_mono; }
};

// The part `from` of src reduced to w x h pixels, each the AND, OR or average of the source
// pixels that fall on it.
std::shared_ptr<Bitmap> shrunk(const Bitmap& src, const Rect& from, int32_t w, int32_t h,
                               StretchMode mode) {
  // The loops read src without range checks, so the caller must make sure that `from` lies inside
  // the bitmap. w and h must not exceed the size of `from`; blit() passes the smaller of the two
  // sizes on each axis.
  auto out = Bitmap::create({w, h}, src.format());
  int64_t sw = from.width(), sh = from.height();
  for (int32_t y = 0; y < h; ++y) {
    int32_t y0 = from.top + static_cast<int32_t>(y * sh / h);
    // Neighbouring boxes share their boundary, so no source row is left out or counted twice: 5
    // rows reduced to 2 give the boxes 0..2 and 2..5. The max keeps a box at least one row high,
    // so that the average below never divides by zero.
    int32_t y1 = std::max(y0 + 1, from.top + static_cast<int32_t>((y + 1) * sh / h));
    for (int32_t x = 0; x < w; ++x) {
      int32_t x0 = from.left + static_cast<int32_t>(x * sw / w);
      int32_t x1 = std::max(x0 + 1, from.left + static_cast<int32_t>((x + 1) * sw / w));
      // The start value must be neutral for the operation: all ones for AND, zero for OR. Starting
      // AND from zero would turn the whole result black.
      uint32_t acc = mode == StretchMode::BlackOnWhite ? 0xFFFFFFu : 0u;
      uint64_t sum[3] = {0, 0, 0};
      for (int32_t yy = y0; yy < y1; ++yy) {
        const uint32_t* row = src.scanline(yy);
        for (int32_t xx = x0; xx < x1; ++xx) {
          uint32_t p = row[xx] & 0xFFFFFFu;
          if (mode == StretchMode::BlackOnWhite)
            acc &= p;
          else if (mode == StretchMode::WhiteOnBlack)
            acc |= p;
          for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      }
      if (mode == StretchMode::Halftone) {
        // Adding half the count rounds each channel to the nearest value: 10 and 11 average to (21
        // + 1) / 2 = 11.
        uint64_t n = static_cast<uint64_t>(x1 - x0) * (y1 - y0);
        acc = 0;
        for (int c = 0; c < 3; ++c) acc |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (8 * c);
      }
      out->scanline(y)[x] = src.storable(acc);
    }
  }
  return out;
}

}  // namespace

// The recorded call keeps the rectangle in device units, and the playing context maps it through
// its own mapping. There is no source here, so an operation that needs one makes blit() return
// false and nothing is painted.
void DeviceContext::pat_blt(const Rect& r, uint32_t rop) {
  Rect d = to_device(r).normalized();
  if (record([d, rop](DeviceContext& dc) { dc.pat_blt(d, rop); }, d)) return;
  blit(d, nullptr, {}, rop, 0);
}

bool DeviceContext::bit_blt(Point dst, Size size, const DeviceContext& src, Point src_pt,
                            uint32_t rop) {
  uint8_t index = rop3_index(rop);
  // This test comes before the look at the source, so an operation that only fills still works
  // when the source context records or has no bitmap.
  if (!rop3_uses_source(index)) {
    pat_blt(Rect::from_origin(dst, size), rop);
    return true;
  }
  if (src.recording_ || !src.state_.bitmap) return false;
  // The size is logical on both sides and each context applies its own mapping. With a source
  // scaled by 2 and an unscaled target, a size of 10 reads 20 source pixels into 10 target pixels,
  // a stretched copy.
  Rect s = src.to_device(Rect::from_origin(src_pt, size));
  Rect d = to_device(Rect::from_origin(dst, size));
  return stretch_blt(to_logical(d), *src.state_.bitmap, s, rop, src.state_.bk_color);
}

// Here src_pt and the source rectangle are in the bitmap's own pixels; only the destination goes
// through the mapping. A scaled mapping therefore stretches the copy.
bool DeviceContext::bit_blt(Point dst, Size size, const Bitmap& src, Point src_pt, uint32_t rop,
                            Color src_bk) {
  return stretch_blt(Rect::from_origin(dst, size), src, Rect::from_origin(src_pt, size), rop,
                     src_bk);
}

bool DeviceContext::stretch_blt(const Rect& dst, const DeviceContext& src, const Rect& src_rect,
                                uint32_t rop) {
  if (!rop3_uses_source(rop3_index(rop))) {
    pat_blt(dst, rop);
    return true;
  }
  if (src.recording_ || !src.state_.bitmap) return false;
  return stretch_blt(dst, *src.state_.bitmap, src.to_device(src_rect), rop, src.state_.bk_color);
}

bool DeviceContext::stretch_blt(const Rect& dst, const Bitmap& src, const Rect& src_rect,
                                uint32_t rop, Color src_bk) {
  Rect d = to_device(dst);
  if (recording_) {
    // The picture keeps its own copy of the pixels it shows.
    Rect sn = src_rect.normalized().intersected(src.rect());
    std::shared_ptr<const Bitmap> copy = src.cropped(sn);
    // The source rectangle is moved to the cropped copy's origin but keeps its signs and full
    // size, so mirroring and scale survive. For columns 10..30 of a bitmap 20 wide, the copy holds
    // 10..20 and rel is 0..20; playback skips the columns past the copy's edge.
    Rect rel = src_rect.translated(-sn.left, -sn.top);
    record([d, copy, rel, rop,
            src_bk](DeviceContext& dc) { dc.stretch_blt(d, *copy, rel, rop, src_bk); },
           d);
    return true;
  }
  return blit(d, &src, src_rect, rop, src_bk);
}

// Takes the destination in device coordinates and the source in bitmap pixels, both possibly with
// negative sizes. False means there is no target bitmap or a needed source is absent; an empty
// rectangle has nothing to paint and counts as success.
bool DeviceContext::blit(const Rect& dst, const Bitmap* src, Rect src_rect, uint32_t rop,
                         Color src_bk) {
  if (!state_.bitmap) return false;
  Bitmap& bm = *state_.bitmap;
  uint8_t index = rop3_index(rop);
  bool uses_src = rop3_uses_source(index);
  bool uses_pat = rop3_uses_pattern(index);
  if (uses_src && !src) return false;
  if (uses_src && src == state_.bitmap.get()) {
    // A copy within one bitmap (scrolling) may overlap itself: read from a copy of the source.
    Rect area = src_rect.normalized().intersected(src->rect());
    // The inner call gets a different bitmap from the selected one, so it cannot come back to this
    // branch. Without the copy, scrolling down by one row would read rows already overwritten and
    // smear the first row over the rest.
    if (area.is_empty()) return true;
    auto copy = src->cropped(area);
    return blit(dst, copy.get(), src_rect.translated(-area.left, -area.top), rop, src_bk);
  }
  Rect dn = dst.normalized();
  if (dn.is_empty()) return true;
  Rect sn = uses_src ? src_rect.normalized() : Rect{};
  if (uses_src && sn.is_empty()) return true;
  // The picture is mirrored only when exactly one side is negative on that axis; two negative
  // sizes cancel out.
  bool mirror_x = uses_src && ((dst.width() < 0) != (src_rect.width() < 0));
  bool mirror_y = uses_src && ((dst.height() < 0) != (src_rect.height() < 0));
  bool stretch = uses_src && (dn.width() != sn.width() || dn.height() != sn.height());
  if (stretch && state_.stretch_mode != StretchMode::ColorOnColor &&
      (dn.width() < sn.width() || dn.height() < sn.height()) && src->rect().contains(sn)) {
    // Shrinking: the pixels that fall together are combined first (AND keeps the black lines of
    // a black-on-white picture, OR the white ones, Halftone averages), then copied one to one.
    auto reduced = shrunk(*src, sn, std::min(dn.width(), sn.width()),
                          std::min(dn.height(), sn.height()), state_.stretch_mode);
    // Only the axes that shrink were reduced. Going from 100x10 to 50x20 gives a 50x10 picture
    // here, and the inner blit then doubles its rows.
    Rect rr = reduced->rect();
    // The reduced picture is given the same signs as src_rect, so the inner call reaches the same
    // mirroring decision.
    Rect signed_src{src_rect.width() < 0 ? rr.right : 0, src_rect.height() < 0 ? rr.bottom : 0,
                    src_rect.width() < 0 ? 0 : rr.right, src_rect.height() < 0 ? 0 : rr.bottom};
    // The reduced picture is no larger than the target on either axis, so the inner call can only
    // copy or repeat pixels. The mode belongs to the context's state and has to be put back
    // afterwards.
    StretchMode mode = std::exchange(state_.stretch_mode, StretchMode::ColorOnColor);
    bool ok = blit(dst, reduced.get(), signed_src, rop, src_bk);
    state_.stretch_mode = mode;
    return ok;
  }

  BrushTile tile;
  if (uses_pat) {
    tile = BrushTile::make(state_.brush, state_.text_color, state_.bk_color, state_.bk_mode,
                           state_.brush_origin.x, state_.brush_origin.y, bm);
    if (tile.null) {
      // A null brush paints as black, as the pattern operand of a blit.
      tile = BrushTile{};
      tile.colors[0] = 0;
    }
  }
  SourceConverter conv{src && src->is_monochrome(), bm.is_monochrome(),
                       bm.storable(state_.text_color), bm.storable(state_.bk_color),
                       src_bk & 0xFFFFFFu};
  std::vector<int32_t> src_x;
  if (uses_src) {
    // The source column for each target column is worked out once and reused for all rows.
    // Sampling at pixel centres, 2 columns stretched to 4 give 0, 0, 1, 1, and 4 shrunk to 2 give
    // 1 and 3. The products are 64-bit so that large sizes do not overflow.
    src_x.resize(static_cast<size_t>(dn.width()));
    for (int32_t i = 0; i < dn.width(); ++i) {
      int32_t u = stretch ? static_cast<int32_t>((static_cast<int64_t>(i) * 2 + 1) * sn.width() /
                                                 (2 * static_cast<int64_t>(dn.width())))
                          : i;
      // The right edge is exclusive, so mirroring starts from right - 1. The result may lie
      // outside the bitmap and is checked where it is used.
      src_x[static_cast<size_t>(i)] = mirror_x ? sn.right - 1 - u : sn.left + u;
    }
  }
  // Rows follow the same centre rule as the columns, but are computed when the raster reaches
  // them.
  auto source_row = [&](int32_t y) -> int32_t {
    int32_t v = y - dn.top;
    if (stretch) {
      v = static_cast<int32_t>((static_cast<int64_t>(v) * 2 + 1) * sn.height() /
                               (2 * static_cast<int64_t>(dn.height())));
    }
    return mirror_y ? sn.bottom - 1 - v : sn.top + v;
  };

  Raster raster(bm, effective_clip());
  // Vertical mirroring does not rule out the fast path: source_row() picks the row, and the pixels
  // within it still run left to right.
  bool plain_copy = index == 0xCC && !stretch && !mirror_x && conv.identity();
  raster.rect(dn, [&](uint32_t* row, int32_t x0, int32_t x1, int32_t y) {
    const uint32_t* srow = nullptr;
    if (uses_src) {
      int32_t sy = source_row(y);
      // Target pixels with no source pixel behind them keep their value, here for whole rows and
      // below for single columns.
      if (sy < 0 || sy >= src->height()) return;
      srow = src->scanline(sy);
    }
    if (plain_copy) {
      // Clip the span to the source's columns, then copy the row as it is.
      int32_t first = std::max(x0, dn.left + (0 - sn.left));
      // With dn.left 5, sn.left -2 and a source 10 wide, the copy covers target columns 7 up to
      // 17, so column 7 receives source column 0.
      int32_t last = std::min(x1, dn.left + (src->width() - sn.left));
      if (first < last) {
        std::memcpy(row + first, srow + sn.left + (first - dn.left),
                    static_cast<size_t>(last - first) * sizeof(uint32_t));
      }
      return;
    }
    for (int32_t x = x0; x < x1; ++x) {
      uint32_t s = 0;
      if (uses_src) {
        int32_t sx = src_x[static_cast<size_t>(x - dn.left)];
        if (sx < 0 || sx >= src->width()) continue;
        s = conv(srow[sx]);
      }
      uint32_t p = 0;
      if (uses_pat) {
        bool paint = true;
        p = tile.color_at(x, y, paint);
      }
      uint32_t& dpx = row[x];
      uint32_t out;
      // The index is the operation's truth table, with pattern 0xF0, source 0xCC and destination
      // 0xAA. Hence 0x88 is 0xCC & 0xAA and 0x5A is 0xF0 ^ 0xAA. The cases spell out common
      // operations directly; others go through apply_rop3().
      switch (index) {
        case 0xCC:
          out = s;
          break;
        case 0x88:
          out = s & dpx;
          break;
        case 0xEE:
          out = s | dpx;
          break;
        case 0x66:
          out = s ^ dpx;
          break;
        case 0x33:
          out = ~s;
          break;
        case 0x44:
          out = s & ~dpx;
          break;
        case 0x55:
          out = ~dpx;
          break;
        case 0xF0:
          out = p;
          break;
        case 0x5A:
          out = p ^ dpx;
          break;
        case 0x00:
          out = 0;
          break;
        case 0xFF:
          out = 0xFFFFFFu;
          break;
        default:
          out = apply_rop3(index, p, s, dpx);
          break;
      }
      // Inverting operations set the top byte as well, so it is cleared before the pixel is
      // stored.
      dpx = out & 0xFFFFFFu;
    }
  });
  return true;
}

bool DeviceContext::transparent_blt(const Rect& dst, const Bitmap& src, const Rect& src_rect,
                                    Color transparent) {
  Rect d = to_device(dst);
  if (recording_) {
    Rect sn = src_rect.normalized().intersected(src.rect());
    std::shared_ptr<const Bitmap> copy = src.cropped(sn);
    Rect rel = src_rect.translated(-sn.left, -sn.top);
    record([d, copy, rel,
            transparent](DeviceContext& dc) { dc.transparent_blt(d, *copy, rel, transparent); },
           d);
    return true;
  }
  if (!state_.bitmap) return false;
  // The mask: white where the picture has the transparent colour.
  auto mask = src.converted_to_monochrome(transparent);
  // Where the mask is white the destination stays (AND with white, OR with black); elsewhere
  // the picture replaces it.
  auto image = src.clone();
  // The transparent pixels must be black in the image, because the second blit ORs it and only
  // zero leaves the destination alone. Mask and image are both made before anything is drawn, so
  // src may be the selected bitmap itself.
  for (int32_t y = 0; y < image->height(); ++y) {
    uint32_t* row = image->scanline(y);
    const uint32_t* m = mask->scanline(y);
    for (int32_t x = 0; x < image->width(); ++x) {
      if (m[x]) row[x] = 0;
    }
  }
  // A monochrome mask is coloured by the text and background colours on its way to a colour
  // target. Black and white make it a true AND mask: a destination of 0x112233 stays under white
  // and becomes 0 under black, ready for the OR.
  Color text = state_.text_color, bk = state_.bk_color;
  state_.text_color = 0;
  state_.bk_color = 0xFFFFFF;
  bool ok = blit(d, mask.get(), src_rect, rop::SrcAnd, 0xFFFFFF);
  state_.text_color = text;
  state_.bk_color = bk;
  return ok && blit(d, image.get(), src_rect, rop::SrcPaint, 0xFFFFFF);
}

bool DeviceContext::alpha_blend(const Rect& dst, const Bitmap& src, const Rect& src_rect,
                                uint8_t constant_alpha) {
  Rect d = to_device(dst);
  if (recording_) {
    Rect sn = src_rect.normalized().intersected(src.rect());
    auto copy = src.cropped(sn);
    Rect rel = src_rect.translated(-sn.left, -sn.top);
    record([d, copy, rel,
            constant_alpha](DeviceContext& dc) { dc.alpha_blend(d, *copy, rel, constant_alpha); },
           d);
    return true;
  }
  if (!state_.bitmap) return false;
  // Blending reads the source while writing the target, so a shared bitmap is copied first. The
  // logical dst is passed on, not d, because the inner call maps it again.
  if (&src == state_.bitmap.get()) {
    auto copy = src.clone();
    return alpha_blend(dst, *copy, src_rect, constant_alpha);
  }
  Bitmap& bm = *state_.bitmap;
  // The signs are dropped here, so negative sizes do not mirror as they do in blit().
  Rect dn = d.normalized(), sn = src_rect.normalized();
  if (dn.is_empty() || sn.is_empty()) return true;
  Raster raster(bm, effective_clip());
  raster.rect(dn, [&](uint32_t* row, int32_t x0, int32_t x1, int32_t y) {
    // Samples from the pixel's leading edge, not its centre, and ignores the stretch mode: 3 rows
    // drawn as 2 use rows 0 and 1, where blit() would pick 0 and 2.
    int32_t sy =
        sn.top + static_cast<int32_t>(static_cast<int64_t>(y - dn.top) * sn.height() / dn.height());
    if (sy < 0 || sy >= src.height()) return;
    const uint32_t* srow = src.scanline(sy);
    for (int32_t x = x0; x < x1; ++x) {
      int32_t sx = sn.left + static_cast<int32_t>(static_cast<int64_t>(x - dn.left) * sn.width() /
                                                  dn.width());
      if (sx < 0 || sx >= src.width()) continue;
      uint32_t s = srow[sx];
      // The colours are multiplied by alpha below, so the source must hold them unmultiplied.
      // Alpha 128 with a constant of 128 gives 64; a source channel of 200 over 100 then becomes
      // (200 * 64 + 100 * 191 + 127) / 255 = 125.
      uint32_t a = src.has_alpha() ? (s >> 24) : 255u;
      a = a * constant_alpha / 255u;
      uint32_t dpx = row[x], out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sc = (s >> shift) & 0xFF, dc = (dpx >> shift) & 0xFF;
        uint32_t c = (sc * a + dc * (255 - a) + 127) / 255;
        out |= c << shift;
      }
      row[x] = bm.storable(out);
    }
  });
  return true;
}

void DeviceContext::draw_icon(Point p, const Icon& icon) {
  if (!icon.image) return;
  // The hotspot lands on p: with a hotspot of (4, 4), an icon drawn at (20, 20) starts at (16,
  // 16).
  Point at = p - icon.hotspot;
  draw_icon(Rect::from_origin(at, icon.size()), icon);
}

void DeviceContext::draw_icon(const Rect& r, const Icon& icon) {
  if (!icon.image) return;
  Rect src = icon.image->rect();
  // An image with an alpha channel carries its own shape, so the mask is not used.
  if (icon.image->has_alpha()) {
    alpha_blend(r, *icon.image, src, 255);
    return;
  }
  // These colours keep a monochrome mask pure black and white over a colour target, and must stay
  // set until both blits are done.
  Color text = set_text_color(0);
  Color bk = set_bk_color(0xFFFFFF);
  if (icon.mask) stretch_blt(r, *icon.mask, icon.mask->rect(), rop::SrcAnd);
  // Where the mask is black the destination is now 0 and XOR puts the image there. Where it is
  // white, a black image pixel leaves the destination as it was and a white one inverts it.
  // Without a mask the image is simply copied.
  stretch_blt(r, *icon.image, src, icon.mask ? rop::SrcInvert : rop::SrcCopy);
  set_text_color(text);
  set_bk_color(bk);
}

}  // namespace plat::gfx
