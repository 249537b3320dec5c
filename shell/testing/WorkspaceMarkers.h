#pragma once
// Where each marker shows in a workspace pane, found as a person finds it: the pane's picture is
// looked over for drawn points, each clicked through the desktop's input, until `count` markers
// were picked; the point a marker was picked at, by its data. The last click leaves that marker
// picked.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "datamodel/VData.h"
#include "platform/base/Geometry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Surface.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "scene3d/VVisualS3dKinds.h"
#include "workspace/VViewWorkspace.h"

namespace shell::testing {

inline std::map<VData*, plat::Point> MarkerPoints(plat::testkit::DesktopInput& input,
                                                  VViewWorkspace& view, size_t count) {
  std::map<VData*, plat::Point> found;
  // The pane and every window it lies in shown on the (headless) desktop.
  for (plat::Handle window = view.handle(); window != plat::kNullHandle;
       window = plat::ui::parent_of(window))
    plat::ui::show_window(window, plat::ui::sw::kShow);
  plat::ui::invalidate_rect(view.handle(), nullptr, false);
  plat::ui::update_window(view.handle());
  const auto picture = view.GetOffscreenSurface()->bitmap()->cropped(
      {0, 0, static_cast<int32_t>(view.GetWidth()), static_cast<int32_t>(view.GetHeight())});
  const uint32_t background = picture->pixel(0, 0);
  std::vector<plat::Point> picked_at;
  for (int32_t y = 4; y < picture->height() - 4 && found.size() < count; y += 2) {
    for (int32_t x = 4; x < picture->width() - 4 && found.size() < count; x += 2) {
      if (picture->pixel(x, y) == background) continue;
      const bool near = std::any_of(picked_at.begin(), picked_at.end(), [&](plat::Point p) {
        return std::abs(p.x - x) < 8 && std::abs(p.y - y) < 8;
      });
      if (near) continue;
      input.click(view.handle(), {x, y});
      const std::vector<VVisualS3d*>& picked = view.GetSelection();
      auto* marker = picked.size() == 1 ? dynamic_cast<VVisualS3dMarker*>(picked[0]) : nullptr;
      if (marker != nullptr && marker->GetData() != nullptr) {
        picked_at.push_back({x, y});
        found.emplace(marker->GetData(), plat::Point{x, y});
      }
    }
  }
  return found;
}

}  // namespace shell::testing
