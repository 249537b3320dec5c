#pragma once
// The frames of a movie file: the first video stream of any container and codec that the movie
// decoding library reads (AVI, MPEG, MP4, ...), decoded one frame at a time and converted to the
// drawing layer's 32-bit pixels (gfx::Bitmap, 0x00BBGGRR), at the size of the decoded picture.
// The library is a module loaded on the first open (MovieLibrary.h); an open fails with the
// reason when it cannot be loaded.
//
// Frames are numbered from 0 at the stream's first time stamp; frame n is shown from n / rate to
// (n + 1) / rate seconds. Reading frame n decodes on from the frame held when n lies a little
// ahead of it, and otherwise seeks to the key frame at or before n and decodes forward to n, so
// that every frame read is the exact frame asked for whatever was read before.
//
// A movie is refused when it has no video stream, no picture size, no frame rate or no frames:
// nothing later divides by those numbers. Paths are UTF-8 and of any length.
//
// The colour converter writes whole blocks of pixels, so it is given a picture of its own whose
// rows start on 64-byte boundaries with room after each row and after the last, and the rows
// are copied from there into the bitmap: a bitmap's rows have no room after them.
//
// Thread rules: a decoder belongs to one thread at a time (the player's worker, a benchmark);
// interrupt() alone may be called from any thread, to make an open or read give up.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::gfx {
class Bitmap;
}

namespace plat::media {

struct MovieInfo {
  int32_t width = 0;  // picture size in pixels
  int32_t height = 0;
  double frame_rate = 0.0;  // frames per second
  int64_t frame_count = 0;
  double duration = 0.0;  // seconds: frame_count / frame_rate
  // Backward play steps from frame to frame; a movie of key frames only (an intra-only codec)
  // does it without decoding a run of frames for each step.
  bool can_play_backwards = false;
};

// The colour converter's picture: the row stride and the bytes it needs for a decoded picture.
struct ConversionLayout {
  int32_t stride = 0;
  size_t bytes = 0;
};
ConversionLayout conversion_layout(int32_t width, int32_t height);

// Where a decoder takes the converter's picture from. The decoder's own takes it from the heap;
// a test gives one that puts an unwritable page right after the picture.
class ConversionMemory {
 public:
  virtual ~ConversionMemory() = default;
  // At least `bytes`, starting on a 64-byte boundary; null when there is none.
  virtual void* allocate(size_t bytes) = 0;
  virtual void release(void* memory, size_t bytes) = 0;
};

class MovieDecoder {
 public:
  MovieDecoder();
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // Opens the file's first video stream (closing any movie held). False, with error() telling
  // why, when the file cannot be read as a movie.
  bool open(const std::string& path);
  void close();
  bool is_open() const;
  const MovieInfo& info() const { return info_; }
  const std::string& error() const { return error_; }

  // The frame shown at the time (seconds from the movie's start), within 0 .. frame_count - 1.
  int64_t frame_at(double seconds) const;
  // Decodes frame `index` (taken within the movie) and converts it into a new picture of the
  // decoded frame's size. Null, with error() set, when the frame cannot be decoded.
  std::shared_ptr<gfx::Bitmap> read_frame(int64_t index);
  // The index of the frame last read, -1 before the first.
  int64_t position() const;
  // The memory of the converter's picture from now on (null: the decoder's own). The memory
  // given outlives the decoder or the next call.
  void set_conversion_memory(ConversionMemory* memory);

  // Any thread: the open or read under way, and every later one, gives up (until the next
  // open()).
  void interrupt() { interrupted_.store(true); }

 private:
  struct State;
  std::unique_ptr<State> state_;
  ConversionMemory* conversion_memory_ = nullptr;
  MovieInfo info_;
  std::string error_;
  std::atomic<bool> interrupted_{false};
};

}  // namespace plat::media
