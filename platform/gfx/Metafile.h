#pragma once
// A recorded picture: the drawing calls made on a recording device context, played back into
// any context and stretched to any rectangle. Its frame is its size in 0.01 mm on the reference
// device (the virtual screen); clipboard pictures and exported graphs are metafiles.
//
// Immutable once closed; shared between its holders.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

namespace plat::gfx {

class Bitmap;
class DeviceContext;

class Metafile {
 public:
  // The frame in 0.01 mm.
  const Rect& frame() const { return frame_hmm_; }
  // The frame in pixels of the reference device.
  Rect frame_pixels() const;
  size_t record_count() const { return records_.size(); }

  // Plays the picture into dc so that its frame fills `dest` (logical coordinates of dc). The
  // context's state is the same afterwards.
  void play(DeviceContext& dc, const Rect& dest) const;
  // The picture drawn at its own size over a background.
  std::shared_ptr<Bitmap> rendered(Color background = 0xFFFFFF) const;

 private:
  friend class DeviceContext;
  Metafile(Rect frame_hmm, std::vector<std::function<void(DeviceContext&)>> records);

  Rect frame_hmm_;
  std::vector<std::function<void(DeviceContext&)>> records_;
};

}  // namespace plat::gfx
