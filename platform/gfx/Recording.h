#pragma once
// Inside the drawing module only: what a recording device context keeps until it is closed into
// a metafile. Records are calls in the recording context's device coordinates, played back as
// logical coordinates of the player, whose mapping takes the picture's frame to its target.

#include <functional>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gfx/DeviceContext.h"

namespace plat::gfx {

struct DeviceContext::Recording {
  Rect frame_hmm;
  Rect bounds;  // device pixels touched, for a frame taken from the drawing
  std::vector<std::function<void(DeviceContext&)>> records;
};

}  // namespace plat::gfx
