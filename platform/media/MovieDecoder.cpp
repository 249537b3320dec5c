/*
 * Opens a movie through the movie library and delivers its frames as bitmaps. open() fills the
 * state and the movie's details, frame_at() turns a time into an index, and read_frame() decodes
 * that frame, converts it into a padded buffer and copies the rows into a new bitmap. The buffer
 * is kept between frames and comes from the caller's ConversionMemory if one is set, otherwise
 * from the heap. Failures return false or null and leave their text in error_.
 */
#include "platform/media/MovieDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/gfx/Bitmap.h"
#include "platform/media/MovieLibrary.h"

namespace plat::media {

namespace {

// The converter stores 16 pixels (64 bytes) at a time, also for the last few of a row.
constexpr int64_t kConverterBlock = 64;

class HeapConversionMemory final : public ConversionMemory {
 public:
  void* allocate(size_t bytes) override {
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes become 128.
    return std::aligned_alloc(kConverterBlock,
                              (bytes + kConverterBlock - 1) / kConverterBlock * kConverterBlock);
  }
  void release(void* memory, size_t) override { std::free(memory); }
};

ConversionMemory& HeapMemory() {
  static HeapConversionMemory memory;
  return memory;
}

}  // namespace

// A width of 100 needs 400 bytes a row, rounded up to a stride of 448; ten rows take 4480 + 64 =
// 4544 bytes. The sums are done in 64 bits so that a large width does not overflow. Sizes that are
// not positive or too large give an empty layout, which read_frame() treats as a failure.
ConversionLayout conversion_layout(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  // Each row rounded up to whole blocks; one block more after the last row.
  const int64_t stride =
      (int64_t{width} * 4 + kConverterBlock - 1) / kConverterBlock * kConverterBlock;
  if (stride > std::numeric_limits<int32_t>::max()) return {};
  const int64_t bytes = stride * height + kConverterBlock;
  if (static_cast<uint64_t>(bytes) > std::numeric_limits<size_t>::max() / 2) return {};
  return {static_cast<int32_t>(stride), static_cast<size_t>(bytes)};
}

// The converter's picture, kept from frame to frame while the size stays.
class ConverterPicture {
 public:
  ConverterPicture() = default;
  ConverterPicture(const ConverterPicture&) = delete;
  ConverterPicture& operator=(const ConverterPicture&) = delete;
  ~ConverterPicture() { Release(); }

  // Reuses the buffer only if both its source and its size match. Otherwise the old one is
  // released first, so the two are not held together, and a failed allocation leaves the object
  // empty.
  uint8_t* Get(ConversionMemory& memory, size_t bytes) {
    if (data_ && source_ == &memory && bytes_ == bytes) return data_;
    Release();
    data_ = static_cast<uint8_t*>(memory.allocate(bytes));
    if (data_) {
      source_ = &memory;
      bytes_ = bytes;
    }
    return data_;
  }

  void Release() {
    // The buffer must go back to the memory it came from, with the size it was requested with.
    if (data_) source_->release(data_, bytes_);
    data_ = nullptr;
    source_ = nullptr;
    bytes_ = 0;
  }

 private:
  uint8_t* data_ = nullptr;
  ConversionMemory* source_ = nullptr;
  size_t bytes_ = 0;
};

struct MovieDecoder::State {
  std::unique_ptr<DecodedMovie> movie;
  ConverterPicture converted;

  ~State() {
    // The picture's memory may be the caller's, given back before the movie goes.
    converted.Release();
  }
};

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder() = default;

void MovieDecoder::close() {
  state_.reset();
  info_ = MovieInfo();
}

bool MovieDecoder::is_open() const { return state_ != nullptr; }

int64_t MovieDecoder::position() const { return state_ ? state_->movie->position() : -1; }

void MovieDecoder::set_conversion_memory(ConversionMemory* memory) {
  // The buffer goes back to the old memory before the switch, as the caller may dispose of that
  // object afterwards. Null selects the heap for the next frame.
  if (state_) state_->converted.Release();
  conversion_memory_ = memory;
}

bool MovieDecoder::open(const std::string& path) {
  close();
  error_.clear();
  // Clears an interruption left from earlier use, which would otherwise be handed to the library
  // with this movie.
  interrupted_.store(false);
  MovieLibrary* library = movie_library(&error_);
  if (!library) return false;
  MovieInfo info;
  std::unique_ptr<DecodedMovie> movie = library->open(path, interrupted_, info, error_);
  if (!movie) {
    if (error_.empty()) error_ = "the file cannot be read as a movie";
    return false;
  }
  auto state = std::make_unique<State>();
  state->movie = std::move(movie);
  state_ = std::move(state);
  info_ = info;
  return true;
}

int64_t MovieDecoder::frame_at(double seconds) const {
  // Written as a negation so that a NaN time also gives frame 0.
  if (info_.frame_count <= 0 || !(seconds > 0.0)) return 0;
  // A time on a frame's boundary shows that frame, whatever the rounding of the seconds.
  const auto index = static_cast<int64_t>(std::floor(seconds * info_.frame_rate + 1e-6));
  return std::min(index, info_.frame_count - 1);
}

std::shared_ptr<gfx::Bitmap> MovieDecoder::read_frame(int64_t index) {
  if (!state_) {
    error_ = "no movie";
    return nullptr;
  }
  State& s = *state_;
  index = std::clamp<int64_t>(index, 0, info_.frame_count - 1);
  if (!s.movie->decode(index, error_)) return nullptr;

  // The size is asked after each decode, so bitmap and buffer follow the frame just decoded.
  const int32_t width = s.movie->frame_width();
  const int32_t height = s.movie->frame_height();
  auto picture = gfx::Bitmap::create({width, height});
  const ConversionLayout layout = conversion_layout(width, height);
  uint8_t* converted =
      layout.bytes > 0
          ? s.converted.Get(conversion_memory_ ? *conversion_memory_ : HeapMemory(), layout.bytes)
          : nullptr;
  if (!picture || picture->width() != width || !converted ||
      !s.movie->convert(converted, layout.stride)) {
    error_ = "the picture cannot be converted";
    return nullptr;
  }
  // Only the visible pixels are copied; the padding at the end of each converted row is skipped by
  // stepping a whole stride.
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(picture->scanline(y), converted + static_cast<size_t>(y) * layout.stride,
                row_bytes);
  }
  return picture;
}

}  // namespace plat::media
