// The main frame's image list of the data elements, made from the program's bitmap 140, and
// its place in the drawing layer's services (the graph panes' tabs draw their quantity icons from
// it).

#include <memory>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/res/ResourceModule.h"
#include "shell/VMainFrame.h"
#include "shell/VShellServices.h"
#include "shell/VValdrinApp.h"

namespace {

constexpr int32_t kImageSide = 16;
// The images that serve as the overlays 1 (panes show the element), 2 (others depend on it)
// and 3 (both).
constexpr int32_t kOverlayImages[] = {80, 108, 110};

}  // namespace

void VMainFrame::CreateElementImages() {
  element_images_.reset();
  const std::shared_ptr<plat::gfx::Bitmap> strip =
      plat::gfx::decode_bmp(plat::res::load_bitmap(kElementImagesBitmap));
  if (!strip) return;
  auto images = std::make_unique<plat::gfx::ImageList>(plat::Size{kImageSide, kImageSide}, true);
  if (images->add_masked(*strip, plat::rgb(255, 255, 255)) < 0) return;
  for (int32_t overlay = 1; overlay <= 3; ++overlay) {
    images->set_overlay_image(kOverlayImages[overlay - 1], overlay);
  }
  element_images_ = std::move(images);
}

const plat::gfx::ImageList* VShellDrawingServices::GetElementImages() {
  VValdrinApp* app = VValdrinApp::GetApp();
  VMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
  return frame != nullptr ? frame->GetElementImages() : nullptr;
}
