// The data bar's state images: the trees' trial marks (bitmap 244, 12 pixels wide) and the value
// list's kinds of pane that show a value (bitmap 245, 16 pixels wide), white being the mask.

#include <memory>

#include "databar/VTreeDialogbar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/res/ResourceModule.h"

namespace {

constexpr uint32_t kTreeStateBitmap = 244;
constexpr uint32_t kListStateBitmap = 245;

std::unique_ptr<plat::gfx::ImageList> LoadStrip(uint32_t bitmap, int32_t width) {
  const std::shared_ptr<plat::gfx::Bitmap> strip =
      plat::gfx::decode_bmp(plat::res::load_bitmap(bitmap));
  if (!strip) return nullptr;
  auto images = std::make_unique<plat::gfx::ImageList>(plat::Size{width, 16}, true);
  if (images->add_masked(*strip, plat::rgb(255, 255, 255)) < 0) return nullptr;
  return images;
}

}  // namespace

void VTreeDialogbar::CreateStateImages() {
  tree_states_ = LoadStrip(kTreeStateBitmap, 12);
  list_states_ = LoadStrip(kListStateBitmap, 16);
}
