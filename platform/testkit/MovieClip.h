#pragma once
// Small movie files made by the tests themselves, with FFmpeg's encoders: every frame shows its
// own number, so a test that decodes a frame can tell which one it got. The number stands as
// eight horizontal bars down the left half of the picture (bit 7 at the top, white for 1, black
// for 0), wide enough to survive lossy codecs and scaling. A textured clip fills the rest with a
// moving pattern, so that decoding it costs what a real recording costs.

#include <cstdint>
#include <string>

namespace plat::gfx {
class Bitmap;
}

namespace plat::testkit {

struct ClipSpec {
  int32_t width = 64;
  int32_t height = 48;
  int32_t frames = 25;
  int32_t rate = 25;            // frames per second
  std::string codec = "mpeg4";  // an FFmpeg encoder: "mpeg4", "mjpeg", "mpeg1video", ...
  int32_t key_frame_interval = 12;
  bool textured = false;
};

// Writes the clip; the container follows the file's extension (".avi", ".mpg", ".mp4", ...).
// False, with the reason in `error`, when FFmpeg cannot write it.
bool write_movie_clip(const std::string& path, const ClipSpec& clip, std::string* error = nullptr);

// The frame number that a picture of such a clip shows (any size); -1 when the bars cannot be
// read (a picture that is not of a clip).
int32_t clip_frame_number(const gfx::Bitmap& picture);

}  // namespace plat::testkit
