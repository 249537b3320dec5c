/*
 * Turns a recording into a finished picture and replays it by running the stored calls in order
 * against a target context. Playback borrows that context: its state is saved, reset except for
 * mapping, clip and bitmap, pointed at the destination, then restored. Rendering is the same
 * playback onto a newly filled bitmap of the frame's size.
 */
#include "platform/gfx/Metafile.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Recording.h"
#include "platform/gfx/Screen.h"

namespace plat::gfx {

Metafile::Metafile(Rect frame_hmm, std::vector<std::function<void(DeviceContext&)>> records)
    : frame_hmm_(frame_hmm), records_(std::move(records)) {}

Rect Metafile::frame_pixels() const {
  return {hmm_to_pixels(frame_hmm_.left), hmm_to_pixels(frame_hmm_.top),
          hmm_to_pixels(frame_hmm_.right), hmm_to_pixels(frame_hmm_.bottom)};
}

std::shared_ptr<const Metafile> DeviceContext::close_metafile() {
  if (!recording_) return nullptr;
  Rect frame = recording_->frame_hmm;
  // An empty frame falls back to the recorded bounds, converted from pixels to 0.01 mm.
  if (frame.is_empty()) {
    Rect b = recording_->bounds;
    frame = {pixels_to_hmm(b.left), pixels_to_hmm(b.top), pixels_to_hmm(b.right),
             pixels_to_hmm(b.bottom)};
  }
  std::shared_ptr<const Metafile> out(new Metafile(frame, std::move(recording_->records)));
  // A moved-from vector has unspecified contents, so this makes the next picture start empty.
  recording_->records.clear();
  recording_->bounds = {};
  // The context goes on recording a fresh picture, as a new recording context would.
  return out;
}

void DeviceContext::reset_state_for_playback() {
  State fresh;
  fresh.map_mode = state_.map_mode;
  fresh.window_org = state_.window_org;
  fresh.viewport_org = state_.viewport_org;
  fresh.window_ext = state_.window_ext;
  fresh.viewport_ext = state_.viewport_ext;
  fresh.clip = state_.clip;
  fresh.bitmap = state_.bitmap;
  state_ = std::move(fresh);
}

void Metafile::play(DeviceContext& dc, const Rect& dest) const {
  Rect src = frame_pixels();
  if (src.is_empty() || dest.is_empty()) return;
  // Must come before the mapping changes below, because `dest` is in the caller's logical
  // coordinates.
  Rect d = dc.to_device(dest);
  int32_t level = dc.save();
  dc.reset_state_for_playback();
  dc.playback_base_clips_.push_back(dc.state_.clip);
  // The frame's pixels map onto the destination's device pixels.
  dc.set_map_mode(MapMode::Anisotropic);
  // A frame 100 pixels wide played into 200 device pixels doubles every horizontal distance.
  dc.set_window_org(src.top_left());
  dc.set_window_ext(src.size());
  dc.set_viewport_org(d.top_left());
  dc.set_viewport_ext(d.size());
  for (const auto& record : records_) record(dc);
  dc.playback_base_clips_.pop_back();
  dc.restore(level);
}

std::shared_ptr<Bitmap> Metafile::rendered(Color background) const {
  Rect px = frame_pixels();
  auto bm = Bitmap::create_filled(px.size(), background);
  DeviceContext dc(bm);
  play(dc, {0, 0, px.width(), px.height()});
  return bm;
}

}  // namespace plat::gfx
