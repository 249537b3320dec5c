#pragma once
// A list of same-sized images, each with an optional mask, drawn by index: tree and list rows,
// toolbar buttons, markers. Up to 15 images can also serve as overlays, drawn over another image
// when its draw style names them. Style bits keep the system's numbers.
//
// Not thread-safe: used by the thread that draws with it.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/base/HandleTable.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"

namespace plat::gfx {

class DeviceContext;

namespace image_draw {
constexpr uint32_t Normal = 0x0000;
constexpr uint32_t Transparent = 0x0001;
constexpr uint32_t Blend25 = 0x0002;
constexpr uint32_t Focus = Blend25;
constexpr uint32_t Blend50 = 0x0004;
constexpr uint32_t Selected = Blend50;
constexpr uint32_t Mask = 0x0010;
constexpr uint32_t Image = 0x0020;
constexpr uint32_t OverlayMask = 0x0F00;
// The style bits that draw overlay n (1..15) over the image.
constexpr uint32_t overlay(int32_t n) { return static_cast<uint32_t>(n & 0x0F) << 8; }
}  // namespace image_draw

class ImageList {
 public:
  // Images of the given size; `masked` lists keep a mask per image.
  ImageList(Size image_size, bool masked);
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  std::unique_ptr<ImageList> clone() const;

  Size image_size() const { return size_; }
  int32_t count() const { return static_cast<int32_t>(images_.size()); }

  // Adds the images of a strip (as many as fit across its width); returns the index of the
  // first, or -1 when the strip is narrower than one image. The mask's white marks background.
  int32_t add(const Bitmap& strip, const Bitmap* mask = nullptr);
  // Adds a strip whose pixels of mask_color are background.
  int32_t add_masked(const Bitmap& strip, Color mask_color);
  int32_t add_icon(const Icon& icon);
  bool replace(int32_t index, const Bitmap& image, const Bitmap* mask = nullptr);
  // Removes one image (the later ones move down); -1 removes all.
  bool remove(int32_t index);

  // Makes image `index` overlay n (1..15).
  bool set_overlay_image(int32_t index, int32_t overlay);
  // The colour drawn behind masked images with the Normal style; kColorNone draws transparent.
  Color set_bk_color(Color c);
  Color bk_color() const { return bk_; }

  // Draws image `index` at p with the style bits of image_draw.
  bool draw(DeviceContext& dc, int32_t index, Point p, uint32_t style) const;
  // The same with a blend colour for the Blend styles (kColorNone: the highlight colour).
  bool draw_ex(DeviceContext& dc, int32_t index, Point p, uint32_t style, Color blend) const;

  std::shared_ptr<const Bitmap> image(int32_t index) const;
  std::shared_ptr<const Bitmap> mask(int32_t index) const;
  Icon icon(int32_t index) const;

 private:
  struct Entry {
    std::shared_ptr<Bitmap> image;
    std::shared_ptr<Bitmap> mask;  // monochrome, white = background; null when unmasked
  };

  Entry make_entry(const Bitmap& strip, const Bitmap* mask, int32_t x) const;
  bool draw_one(DeviceContext& dc, const Entry& e, Point p, uint32_t style, Color blend) const;

  Size size_;
  bool masked_;
  Color bk_ = kColorNone;
  std::vector<Entry> images_;
  int32_t overlays_[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Image lists handed across the component boundary (a control's symbols to its host) go by a
// 32-bit handle of this process-wide table, never by pointer. The registering owner releases
// the handle when its list goes; a released or unknown handle finds nothing. Thread-safe.
Handle register_image_list(std::shared_ptr<const ImageList> list);
std::shared_ptr<const ImageList> find_image_list(Handle handle);
void release_image_list(Handle handle);

}  // namespace plat::gfx
