/*
 * Keeps equal-sized pictures, with their masks, in one vector and paints them by index. Strips
 * pass through make_entry(), which cuts out one cell and settles the mask convention that drawing
 * relies on, while icons are scaled to the cell size instead. Painting runs from draw() through
 * draw_ex() to draw_one(), which chooses the raster operations from the style, the alpha and the
 * mask; an overlay is a second pass over the same spot. Overlay slots hold indexes into that
 * vector, so removing a picture has to renumber them. A separate handle table shares whole lists
 * by number.
 */
#include "platform/gfx/ImageList.h"

#include <algorithm>
#include <utility>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"

namespace plat::gfx {

// Both sides are raised to at least 1, because add() and add_icon() divide by them.
ImageList::ImageList(Size image_size, bool masked)
    : size_(std::max(image_size.cx, 1), std::max(image_size.cy, 1)), masked_(masked) {}

// Clones the bitmaps too, so the two lists share no pixels. The order stays the same, which keeps
// the copied overlay indexes valid.
std::unique_ptr<ImageList> ImageList::clone() const {
  auto out = std::make_unique<ImageList>(size_, masked_);
  out->bk_ = bk_;
  for (const auto& e : images_) {
    out->images_.push_back({e.image->clone(), e.mask ? e.mask->clone() : nullptr});
  }
  std::copy(std::begin(overlays_), std::end(overlays_), out->overlays_);
  return out;
}

ImageList::Entry ImageList::make_entry(const Bitmap& strip, const Bitmap* mask, int32_t x) const {
  Rect cell = Rect::from_origin({x, 0}, size_);
  Entry e;
  e.image = Bitmap::create(size_);
  auto part = strip.cropped(cell);
  for (int32_t y = 0; y < part->height(); ++y) {
    std::copy(part->scanline(y), part->scanline(y) + part->width(), e.image->scanline(y));
  }
  e.image->set_has_alpha(strip.has_alpha());
  if (masked_) {
    // Starts all white, so whatever part of the cell the strip doesn't cover stays background.
    e.mask = Bitmap::create_filled(size_, 0xFFFFFF, BitmapFormat::Monochrome);
    if (mask) {
      for (int32_t y = 0; y < size_.cy; ++y) {
        for (int32_t xx = 0; xx < size_.cx; ++xx) {
          Color c = mask->pixel(x + xx, y);
          e.mask->scanline(y)[xx] = (c == kColorNone || monochrome_of(c)) ? 0xFFFFFFu : 0u;
        }
      }
    } else {
      // Without a mask, the part the strip covers is all figure.
      for (int32_t y = 0; y < part->height(); ++y) {
        std::fill(e.mask->scanline(y), e.mask->scanline(y) + part->width(), 0u);
      }
    }
    // Background pixels of the image are black, so that drawing through the mask shows through.
    for (int32_t y = 0; y < size_.cy; ++y) {
      for (int32_t xx = 0; xx < size_.cx; ++xx) {
        // Drawing ORs the image over the destination, so a background pixel that isn't 0 would
        // tint what lies behind it. Pictures with alpha are blended instead and keep their pixels.
        if (e.mask->scanline(y)[xx] && !strip.has_alpha()) e.image->scanline(y)[xx] = 0;
      }
    }
  }
  return e;
}

int32_t ImageList::add(const Bitmap& strip, const Bitmap* mask) {
  // Whole cells only: a strip 70 wide with 16-wide images gives 4, and the last 6 columns are
  // ignored.
  int32_t n = strip.width() / size_.cx;
  if (n < 1) return -1;
  int32_t first = count();
  for (int32_t i = 0; i < n; ++i) images_.push_back(make_entry(strip, mask, i * size_.cx));
  return first;
}

int32_t ImageList::add_masked(const Bitmap& strip, Color mask_color) {
  auto mask = strip.converted_to_monochrome(mask_color);
  return add(strip, mask.get());
}

int32_t ImageList::add_icon(const Icon& icon) {
  if (!icon.image) return -1;
  // Icons of another size are scaled to the list's.
  auto image = Bitmap::create(size_);
  auto mask = Bitmap::create_filled(size_, 0xFFFFFF, BitmapFormat::Monochrome);
  {
    DeviceContext dc(image);
    dc.set_stretch_blt_mode(StretchMode::ColorOnColor);
    dc.stretch_blt(image->rect(), *icon.image, icon.image->rect(), rop::SrcCopy);
    image->set_has_alpha(icon.image->has_alpha());
    if (icon.image->has_alpha()) {
      for (int32_t y = 0; y < size_.cy; ++y) {
        int32_t sy = y * icon.image->height() / size_.cy;
        for (int32_t x = 0; x < size_.cx; ++x) {
          // Picks the source pixel by integer scaling: from 32 wide to 16, x = 5 reads column 10.
          // Only the top byte, the alpha, comes from there; the colour stays as the stretch left
          // it.
          int32_t sx = x * icon.image->width() / size_.cx;
          image->scanline(y)[x] =
              (image->scanline(y)[x] & 0xFFFFFFu) | (icon.image->scanline(sy)[sx] & 0xFF000000u);
        }
      }
    }
  }
  if (icon.mask) {
    DeviceContext dc(mask);
    dc.stretch_blt(mask->rect(), *icon.mask, icon.mask->rect(), rop::SrcCopy);
  }
  int32_t index = count();
  Entry e{image, masked_ ? mask : nullptr};
  images_.push_back(std::move(e));
  return index;
}

bool ImageList::replace(int32_t index, const Bitmap& image, const Bitmap* mask) {
  if (index < 0 || index >= count()) return false;
  // Uses only the first cell of the given picture. The entry gets new bitmaps, so one handed out
  // earlier by image() keeps its old content, and overlays naming this index show the new picture.
  images_[static_cast<size_t>(index)] = make_entry(image, mask, 0);
  return true;
}

bool ImageList::remove(int32_t index) {
  if (index == -1) {
    images_.clear();
    std::fill(std::begin(overlays_), std::end(overlays_), -1);
    return true;
  }
  if (index < 0 || index >= count()) return false;
  images_.erase(images_.begin() + index);
  // Overlays follow their pictures: after removing index 2, a slot holding 5 becomes 4, and a slot
  // holding 2 is emptied.
  for (auto& o : overlays_) {
    if (o == index)
      o = -1;
    else if (o > index)
      --o;
  }
  return true;
}

bool ImageList::set_overlay_image(int32_t index, int32_t overlay) {
  // Slot 0 is refused because a style whose overlay bits are 0 means no overlay.
  if (overlay < 1 || overlay > 15 || index < 0 || index >= count()) return false;
  overlays_[overlay] = index;
  return true;
}

Color ImageList::set_bk_color(Color c) { return std::exchange(bk_, c); }

std::shared_ptr<const Bitmap> ImageList::image(int32_t index) const {
  if (index < 0 || index >= count()) return nullptr;
  return images_[static_cast<size_t>(index)].image;
}

std::shared_ptr<const Bitmap> ImageList::mask(int32_t index) const {
  if (index < 0 || index >= count()) return nullptr;
  return images_[static_cast<size_t>(index)].mask;
}

Icon ImageList::icon(int32_t index) const {
  Icon out;
  if (index < 0 || index >= count()) return out;
  const Entry& e = images_[static_cast<size_t>(index)];
  // The icon shares the list's bitmaps rather than copying them.
  out.image = e.image;
  out.mask = e.mask ? e.mask : Bitmap::create(size_, BitmapFormat::Monochrome);
  return out;
}

bool ImageList::draw(DeviceContext& dc, int32_t index, Point p, uint32_t style) const {
  return draw_ex(dc, index, p, style, kColorNone);
}

bool ImageList::draw_ex(DeviceContext& dc, int32_t index, Point p, uint32_t style,
                        Color blend) const {
  if (index < 0 || index >= count()) return false;
  if (!draw_one(dc, images_[static_cast<size_t>(index)], p, style, blend)) return false;
  // The four overlay bits give 0 to 15, always within the 16 slots; style 0x0300 selects slot 3.
  // An empty slot (-1) is skipped and the call still succeeds.
  int32_t overlay = static_cast<int32_t>((style & image_draw::OverlayMask) >> 8);
  if (overlay > 0 && overlays_[overlay] >= 0) {
    // An overlay is always drawn through its mask, never blended.
    draw_one(dc, images_[static_cast<size_t>(overlays_[overlay])], p, image_draw::Transparent,
             kColorNone);
  }
  return true;
}

bool ImageList::draw_one(DeviceContext& dc, const Entry& e, Point p, uint32_t style,
                         Color blend) const {
  Rect dst = Rect::from_origin(p, size_);
  Rect src = e.image->rect();
  // The mask blits below need black for figure and white for background, so the context's colours
  // are set to that here and put back at the end.
  Color text = dc.set_text_color(0);
  Color bk = dc.set_bk_color(0xFFFFFF);
  bool transparent = (style & image_draw::Transparent) || bk_ == kColorNone;
  if (style & image_draw::Mask) {
    // The mask alone: black figure on white.
    if (e.mask)
      dc.stretch_blt(dst, *e.mask, src, rop::SrcCopy);
    else
      dc.pat_blt(dst, rop::Blackness);
  } else if (e.image->has_alpha()) {
    // Alpha takes precedence over the mask, the background colour and the Image style.
    dc.alpha_blend(dst, *e.image, src, 255);
  } else if (!e.mask) {
    dc.stretch_blt(dst, *e.image, src, rop::SrcCopy);
  } else if (transparent || (style & image_draw::Image)) {
    if (style & image_draw::Image) {
      dc.stretch_blt(dst, *e.image, src, rop::SrcCopy);
    } else {
      // AND with the mask blackens the figure and leaves the rest, then OR adds the image. Over
      // 0x336699, a background pixel gives 0x336699 & 0xFFFFFF | 0, unchanged, while a figure
      // pixel gives 0 | its own colour.
      dc.stretch_blt(dst, *e.mask, src, rop::SrcAnd);
      dc.stretch_blt(dst, *e.image, src, rop::SrcPaint);
    }
  } else {
    // The same two steps, but over a cell first filled with the list's colour, which then shows
    // wherever the mask is white.
    dc.fill_solid_rect(dst, bk_);
    dc.stretch_blt(dst, *e.mask, src, rop::SrcAnd);
    dc.stretch_blt(dst, *e.image, src, rop::SrcPaint);
  }
  if (style & (image_draw::Blend25 | image_draw::Blend50)) {
    // Dithers the figure towards the blend colour: every other pixel (50%) or every fourth
    // (25%) of the figure takes the colour.
    Color c = blend == kColorNone ? system_color(sys_color::Highlight) : blend;
    bool half = (style & image_draw::Blend50) != 0;
    for (int32_t y = 0; y < size_.cy; ++y) {
      for (int32_t x = 0; x < size_.cx; ++x) {
        bool figure = !e.mask || e.mask->scanline(y)[x] == 0;
        // In each 2 by 2 block, half takes (0,0) and (1,1), a quarter takes (0,0) alone. Positions
        // count from the image's corner, so the pattern moves with it. Blend50 wins when both bits
        // are set.
        bool pick = half ? ((x + y) & 1) == 0 : ((x & 1) == 0 && (y & 1) == 0);
        if (figure && pick) dc.set_pixel({p.x + x, p.y + y}, c);
      }
    }
  }
  dc.set_text_color(text);
  dc.set_bk_color(bk);
  return true;
}

namespace {
// Built on first use, so it is ready even for a call made during static initialisation.
HandleTable<std::shared_ptr<const ImageList>>& ImageListHandles() {
  static HandleTable<std::shared_ptr<const ImageList>> handles;
  return handles;
}
}  // namespace

Handle register_image_list(std::shared_ptr<const ImageList> list) {
  if (!list) return kNullHandle;
  return ImageListHandles().insert(std::move(list));
}

// Returns a shared pointer of its own, so a list found here stays alive for the caller even after
// its handle is released.
std::shared_ptr<const ImageList> find_image_list(Handle handle) {
  std::shared_ptr<const ImageList>* found = ImageListHandles().find(handle);
  return found != nullptr ? *found : nullptr;
}

void release_image_list(Handle handle) { ImageListHandles().remove(handle); }

}  // namespace plat::gfx
