#pragma once
// A reference renderer for the retained scene's drawing (ReferenceRender.cpp says how it works).

#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Viewport.h"

namespace plat::rm3d::reference {

// Draws what the viewport sees into the bitmap, which has the size of the viewport's device.
void render(const Viewport& viewport, gfx::Bitmap& bitmap);

}  // namespace plat::rm3d::reference
