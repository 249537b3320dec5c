#include "platform/media/MovieDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/gfx/Bitmap.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace plat::media {

namespace {

// How far ahead of the frame held a wanted frame may lie and still be reached by decoding on
// rather than by seeking.
constexpr int64_t kDecodeAheadLimit = 48;

// FFmpeg's own messages would go to stderr: the caller gets the reason through error().
void QuietLibraryLog() {
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
}

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

int InterruptCallback(void* opaque) {
  return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

// The converter stores 16 pixels (64 bytes) at a time, also for the last few of a row.
constexpr int64_t kConverterBlock = 64;

class HeapConversionMemory final : public ConversionMemory {
 public:
  void* allocate(size_t bytes) override {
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
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream_index = -1;
  AVRational time_base{0, 1};
  AVRational rate{0, 1};
  int64_t start_pts = 0;
  int64_t position = -1;  // index of the frame last decoded
  bool draining = false;  // the end of the file was reached and the decoder told so
  ConverterPicture converted;

  ~State() {
    converted.Release();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  int64_t IndexOf(int64_t pts) const {
    if (pts == AV_NOPTS_VALUE) return position + 1;
    const double seconds = static_cast<double>(pts - start_pts) * av_q2d(time_base);
    return static_cast<int64_t>(std::llround(seconds * av_q2d(rate)));
  }

  int64_t PtsOf(int64_t index) const {
    return start_pts + av_rescale_q(index, av_inv_q(rate), time_base);
  }

  // The next decoded frame into `frame`; 0, AVERROR_EOF at the end, or another error.
  int DecodeNext() {
    for (;;) {
      int result = avcodec_receive_frame(codec, frame);
      if (result != AVERROR(EAGAIN)) return result;
      if (draining) return AVERROR_EOF;
      result = av_read_frame(format, packet);
      if (result == AVERROR_EOF) {
        draining = true;
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (result < 0) return result;
      if (packet->stream_index == stream_index) result = avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_INVALIDDATA) return result;
    }
  }

  // The frames of the stream, from its packets: as many as there are packets, or up to the
  // last time stamp when that says more. The stream is left at its start.
  int64_t CountFrames() {
    int64_t packets = 0;
    int64_t last_pts = AV_NOPTS_VALUE;
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream_index) {
        ++packets;
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (pts != AV_NOPTS_VALUE && (last_pts == AV_NOPTS_VALUE || pts > last_pts)) last_pts = pts;
      }
      av_packet_unref(packet);
    }
    int64_t count = packets;
    if (last_pts != AV_NOPTS_VALUE) count = std::max(count, IndexOf(last_pts) + 1);
    SeekBefore(0);
    return count;
  }

  bool SeekBefore(int64_t index) {
    int result = av_seek_frame(format, stream_index, PtsOf(index), AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
      // Some containers seek only by bytes or only to their start: begin again from there.
      result = avformat_seek_file(format, stream_index, INT64_MIN, start_pts, start_pts, 0);
      if (result < 0) return false;
    }
    avcodec_flush_buffers(codec);
    draining = false;
    position = -1;
    return true;
  }
};

MovieDecoder::MovieDecoder() { QuietLibraryLog(); }

MovieDecoder::~MovieDecoder() = default;

void MovieDecoder::close() {
  state_.reset();
  info_ = MovieInfo();
}

bool MovieDecoder::is_open() const { return state_ != nullptr; }

int64_t MovieDecoder::position() const { return state_ ? state_->position : -1; }

void MovieDecoder::set_conversion_memory(ConversionMemory* memory) {
  if (state_) state_->converted.Release();
  conversion_memory_ = memory;
}

bool MovieDecoder::open(const std::string& path) {
  close();
  error_.clear();
  interrupted_.store(false);
  auto state = std::make_unique<State>();

  state->format = avformat_alloc_context();
  if (!state->format) {
    error_ = "out of memory";
    return false;
  }
  state->format->interrupt_callback.callback = InterruptCallback;
  state->format->interrupt_callback.opaque = &interrupted_;
  int result = avformat_open_input(&state->format, path.c_str(), nullptr, nullptr);
  if (result < 0) {
    // A failed open frees the context itself.
    state->format = nullptr;
    error_ = ErrorText(result);
    return false;
  }
  result = avformat_find_stream_info(state->format, nullptr);
  if (result < 0) {
    error_ = ErrorText(result);
    return false;
  }
  const AVCodec* codec = nullptr;
  state->stream_index = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (state->stream_index < 0 || !codec) {
    error_ = state->stream_index == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video"
                                                              : "no video stream";
    return false;
  }
  AVStream* stream = state->format->streams[state->stream_index];
  state->codec = avcodec_alloc_context3(codec);
  if (!state->codec || avcodec_parameters_to_context(state->codec, stream->codecpar) < 0) {
    error_ = "the video stream's parameters cannot be used";
    return false;
  }
  // One thread: the player decodes on one worker, and a movie plays on one core.
  state->codec->thread_count = 1;
  result = avcodec_open2(state->codec, codec, nullptr);
  if (result < 0) {
    error_ = ErrorText(result);
    return false;
  }

  MovieInfo info;
  info.width = state->codec->width;
  info.height = state->codec->height;
  if (info.width <= 0 || info.height <= 0) {
    error_ = "no picture size";
    return false;
  }
  state->rate = av_guess_frame_rate(state->format, stream, nullptr);
  if (state->rate.num <= 0 || state->rate.den <= 0) {
    error_ = "no frame rate";
    return false;
  }
  state->time_base = stream->time_base;
  state->start_pts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  info.frame_rate = av_q2d(state->rate);
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  if (!state->packet || !state->frame) {
    error_ = "out of memory";
    return false;
  }
  if (stream->nb_frames > 0) {
    info.frame_count = stream->nb_frames;
  } else {
    // The container keeps no count (an MPEG stream): the stream's packets are counted, and its
    // last time stamp read, once; durations estimated from the bit rate are far off for short
    // clips.
    info.frame_count = state->CountFrames();
  }
  if (info.frame_count <= 0) {
    error_ = "no frames";
    return false;
  }
  info.duration = static_cast<double>(info.frame_count) / info.frame_rate;
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(state->codec->codec_id);
  const bool seekable = state->format->pb && (state->format->pb->seekable & AVIO_SEEKABLE_NORMAL);
  info.can_play_backwards =
      seekable && descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;

  state_ = std::move(state);
  info_ = info;
  return true;
}

int64_t MovieDecoder::frame_at(double seconds) const {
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
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> last(av_frame_alloc(),
                                                    [](AVFrame* f) { av_frame_free(&f); });
  if (!last) {
    error_ = "out of memory";
    return nullptr;
  }

  // Decodes to the first frame at or after the one wanted; at the end of the stream the last
  // frame decoded stands for the frames the file does not hold. Answers 1 with a frame, 0 when
  // the stream had none left, and a negative error.
  bool first_after_seek = false;
  auto decode_to = [&]() -> int {
    bool have_frame = false;
    for (;;) {
      const int result = s.DecodeNext();
      if (result == AVERROR_EOF) break;
      if (result < 0) return result;
      // After a seek, frames before the first key frame lack their references, and a frame
      // without a time stamp is the rest of one cut by the seek: a container that seeks by
      // bytes (MPEG) may land on either.
      if (first_after_seek &&
          (!s.frame->key_frame || s.frame->best_effort_timestamp == AV_NOPTS_VALUE)) {
        av_frame_unref(s.frame);
        continue;
      }
      s.position = s.IndexOf(s.frame->best_effort_timestamp);
      av_frame_unref(last.get());
      av_frame_move_ref(last.get(), s.frame);
      have_frame = true;
      // A seek that landed past the frame wanted is retried from further back.
      if (first_after_seek && s.position > index) return 2;
      first_after_seek = false;
      if (s.position >= index) break;
    }
    return have_frame ? 1 : 0;
  };

  int outcome = 0;
  const bool ahead =
      s.position >= 0 && index > s.position && index - s.position <= kDecodeAheadLimit;
  if (ahead) outcome = decode_to();
  // A stream that ended before the frame wanted (its count was an estimate) is read again.
  if (!ahead || outcome == 0) {
    // Seek to the key frame before the frame wanted; a container whose seek lands later is
    // asked again from further back, at last from its start.
    for (int64_t back = 0;; back = back == 0 ? kDecodeAheadLimit : back * 4) {
      const int64_t target = std::max<int64_t>(index - back, 0);
      if (!s.SeekBefore(target)) {
        error_ = "the movie cannot be positioned";
        return nullptr;
      }
      first_after_seek = target > 0;
      outcome = decode_to();
      // Landed past the frame, or on no key frame before the end: from further back.
      const bool again = outcome == 2 || (outcome == 0 && target > 0);
      if (!again) break;
    }
  }
  if (outcome < 0) {
    error_ = interrupted_.load() ? "interrupted" : ErrorText(outcome);
    return nullptr;
  }
  if (outcome == 0) {
    error_ = interrupted_.load() ? "interrupted" : "no frame decoded";
    return nullptr;
  }

  auto picture = gfx::Bitmap::create({last->width, last->height});
  s.scaler = sws_getCachedContext(
      s.scaler, last->width, last->height, static_cast<AVPixelFormat>(last->format), last->width,
      last->height, AV_PIX_FMT_RGB0, SWS_BILINEAR, nullptr, nullptr, nullptr);
  const ConversionLayout layout = conversion_layout(last->width, last->height);
  uint8_t* converted =
      layout.bytes > 0
          ? s.converted.Get(conversion_memory_ ? *conversion_memory_ : HeapMemory(), layout.bytes)
          : nullptr;
  if (!s.scaler || !picture || picture->width() != last->width || !converted) {
    error_ = "the picture cannot be converted";
    return nullptr;
  }
  // Bitmap pixels are 0x00BBGGRR words: red, green, blue, unused in memory.
  uint8_t* planes[4] = {converted, nullptr, nullptr, nullptr};
  int strides[4] = {layout.stride, 0, 0, 0};
  sws_scale(s.scaler, last->data, last->linesize, 0, last->height, planes, strides);
  const size_t row_bytes = static_cast<size_t>(last->width) * 4;
  for (int32_t y = 0; y < last->height; ++y) {
    std::memcpy(picture->scanline(y), converted + static_cast<size_t>(y) * layout.stride,
                row_bytes);
  }
  return picture;
}

}  // namespace plat::media
