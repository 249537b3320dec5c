// The movie decoding module (libplatform_movies.so): movie files read with FFmpeg. libavformat
// reads the container, libavcodec decodes the video stream and libswscale converts its pictures
// to the drawing layer's 32-bit pixels. The platform loads this module on the first movie opened
// (platform/media/MovieLibrary.h); nothing else links FFmpeg.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/MovieLibrary.h"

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

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

int InterruptCallback(void* opaque) {
  return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

class FfmpegMovie final : public DecodedMovie {
 public:
  explicit FfmpegMovie(const std::atomic<bool>& interrupted) : interrupted_(interrupted) {}
  FfmpegMovie(const FfmpegMovie&) = delete;
  FfmpegMovie& operator=(const FfmpegMovie&) = delete;

  ~FfmpegMovie() override {
    sws_freeContext(scaler_);
    av_frame_free(&held_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool Open(const std::string& path, MovieInfo& out, std::string& error);

  int64_t position() const override { return position_; }
  bool decode(int64_t index, std::string& error) override;
  int32_t frame_width() const override { return held_ ? held_->width : 0; }
  int32_t frame_height() const override { return held_ ? held_->height : 0; }
  bool convert(uint8_t* pixels, int32_t stride) override;

 private:
  int64_t IndexOf(int64_t pts) const {
    if (pts == AV_NOPTS_VALUE) return position_ + 1;
    const double seconds = static_cast<double>(pts - start_pts_) * av_q2d(time_base_);
    return static_cast<int64_t>(std::llround(seconds * av_q2d(rate_)));
  }

  int64_t PtsOf(int64_t index) const {
    return start_pts_ + av_rescale_q(index, av_inv_q(rate_), time_base_);
  }

  int DecodeNext();
  int64_t CountFrames();
  bool SeekBefore(int64_t index);

  const std::atomic<bool>& interrupted_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* held_ = nullptr;  // the frame last decoded, kept for its conversion
  int stream_index_ = -1;
  AVRational time_base_{0, 1};
  AVRational rate_{0, 1};
  int64_t start_pts_ = 0;
  int64_t frame_count_ = 0;
  int64_t position_ = -1;  // index of the frame last decoded
  bool draining_ = false;  // the end of the file was reached and the decoder told so
};

// The next decoded frame into frame_; 0, AVERROR_EOF at the end, or another error.
int FfmpegMovie::DecodeNext() {
  for (;;) {
    int result = avcodec_receive_frame(codec_, frame_);
    if (result != AVERROR(EAGAIN)) return result;
    if (draining_) return AVERROR_EOF;
    result = av_read_frame(format_, packet_);
    if (result == AVERROR_EOF) {
      draining_ = true;
      avcodec_send_packet(codec_, nullptr);
      continue;
    }
    if (result < 0) return result;
    if (packet_->stream_index == stream_index_) result = avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_INVALIDDATA) return result;
  }
}

// The frames of the stream, from its packets: as many as there are packets, or up to the last
// time stamp when that says more. The stream is left at its start.
int64_t FfmpegMovie::CountFrames() {
  int64_t packets = 0;
  int64_t last_pts = AV_NOPTS_VALUE;
  while (av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == stream_index_) {
      ++packets;
      const int64_t pts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
      if (pts != AV_NOPTS_VALUE && (last_pts == AV_NOPTS_VALUE || pts > last_pts)) last_pts = pts;
    }
    av_packet_unref(packet_);
  }
  int64_t count = packets;
  if (last_pts != AV_NOPTS_VALUE) count = std::max(count, IndexOf(last_pts) + 1);
  SeekBefore(0);
  return count;
}

bool FfmpegMovie::SeekBefore(int64_t index) {
  int result = av_seek_frame(format_, stream_index_, PtsOf(index), AVSEEK_FLAG_BACKWARD);
  if (result < 0) {
    // Some containers seek only by bytes or only to their start: begin again from there.
    result = avformat_seek_file(format_, stream_index_, INT64_MIN, start_pts_, start_pts_, 0);
    if (result < 0) return false;
  }
  avcodec_flush_buffers(codec_);
  draining_ = false;
  position_ = -1;
  return true;
}

bool FfmpegMovie::Open(const std::string& path, MovieInfo& out, std::string& error) {
  format_ = avformat_alloc_context();
  if (!format_) {
    error = "out of memory";
    return false;
  }
  format_->interrupt_callback.callback = InterruptCallback;
  format_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&interrupted_);
  int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  if (result < 0) {
    // A failed open frees the context itself.
    format_ = nullptr;
    error = ErrorText(result);
    return false;
  }
  result = avformat_find_stream_info(format_, nullptr);
  if (result < 0) {
    error = ErrorText(result);
    return false;
  }
  const AVCodec* codec = nullptr;
  stream_index_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream_index_ < 0 || !codec) {
    error =
        stream_index_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video" : "no video stream";
    return false;
  }
  AVStream* stream = format_->streams[stream_index_];
  codec_ = avcodec_alloc_context3(codec);
  if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) {
    error = "the video stream's parameters cannot be used";
    return false;
  }
  // One thread: the player decodes on one worker, and a movie plays on one core.
  codec_->thread_count = 1;
  result = avcodec_open2(codec_, codec, nullptr);
  if (result < 0) {
    error = ErrorText(result);
    return false;
  }

  MovieInfo info;
  info.width = codec_->width;
  info.height = codec_->height;
  if (info.width <= 0 || info.height <= 0) {
    error = "no picture size";
    return false;
  }
  rate_ = av_guess_frame_rate(format_, stream, nullptr);
  if (rate_.num <= 0 || rate_.den <= 0) {
    error = "no frame rate";
    return false;
  }
  time_base_ = stream->time_base;
  start_pts_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  info.frame_rate = av_q2d(rate_);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  held_ = av_frame_alloc();
  if (!packet_ || !frame_ || !held_) {
    error = "out of memory";
    return false;
  }
  if (stream->nb_frames > 0) {
    info.frame_count = stream->nb_frames;
  } else {
    // The container keeps no count (an MPEG stream): the stream's packets are counted, and its
    // last time stamp read, once; durations estimated from the bit rate are far off for short
    // clips.
    info.frame_count = CountFrames();
  }
  if (info.frame_count <= 0) {
    error = "no frames";
    return false;
  }
  info.duration = static_cast<double>(info.frame_count) / info.frame_rate;
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec_->codec_id);
  const bool seekable = format_->pb && (format_->pb->seekable & AVIO_SEEKABLE_NORMAL);
  info.can_play_backwards =
      seekable && descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
  frame_count_ = info.frame_count;
  out = info;
  return true;
}

bool FfmpegMovie::decode(int64_t index, std::string& error) {
  index = std::clamp<int64_t>(index, 0, frame_count_ - 1);
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> last(av_frame_alloc(),
                                                    [](AVFrame* f) { av_frame_free(&f); });
  if (!last) {
    error = "out of memory";
    return false;
  }

  // Decodes to the first frame at or after the one wanted; at the end of the stream the last
  // frame decoded stands for the frames the file does not hold. Answers 1 with a frame, 0 when
  // the stream had none left, and a negative error.
  bool first_after_seek = false;
  auto decode_to = [&]() -> int {
    bool have_frame = false;
    for (;;) {
      const int result = DecodeNext();
      if (result == AVERROR_EOF) break;
      if (result < 0) return result;
      // After a seek, frames before the first key frame lack their references, and a frame
      // without a time stamp is the rest of one cut by the seek: a container that seeks by
      // bytes (MPEG) may land on either.
      if (first_after_seek &&
          (!frame_->key_frame || frame_->best_effort_timestamp == AV_NOPTS_VALUE)) {
        av_frame_unref(frame_);
        continue;
      }
      position_ = IndexOf(frame_->best_effort_timestamp);
      av_frame_unref(last.get());
      av_frame_move_ref(last.get(), frame_);
      have_frame = true;
      // A seek that landed past the frame wanted is retried from further back.
      if (first_after_seek && position_ > index) return 2;
      first_after_seek = false;
      if (position_ >= index) break;
    }
    return have_frame ? 1 : 0;
  };

  int outcome = 0;
  const bool ahead = position_ >= 0 && index > position_ && index - position_ <= kDecodeAheadLimit;
  if (ahead) outcome = decode_to();
  // A stream that ended before the frame wanted (its count was an estimate) is read again.
  if (!ahead || outcome == 0) {
    // Seek to the key frame before the frame wanted; a container whose seek lands later is
    // asked again from further back, at last from its start.
    for (int64_t back = 0;; back = back == 0 ? kDecodeAheadLimit : back * 4) {
      const int64_t target = std::max<int64_t>(index - back, 0);
      if (!SeekBefore(target)) {
        error = "the movie cannot be positioned";
        return false;
      }
      first_after_seek = target > 0;
      outcome = decode_to();
      // Landed past the frame, or on no key frame before the end: from further back.
      const bool again = outcome == 2 || (outcome == 0 && target > 0);
      if (!again) break;
    }
  }
  if (outcome < 0) {
    error = interrupted_.load() ? "interrupted" : ErrorText(outcome);
    return false;
  }
  if (outcome == 0) {
    error = interrupted_.load() ? "interrupted" : "no frame decoded";
    return false;
  }
  av_frame_unref(held_);
  av_frame_move_ref(held_, last.get());
  return true;
}

bool FfmpegMovie::convert(uint8_t* pixels, int32_t stride) {
  if (!held_ || held_->width <= 0 || held_->height <= 0) return false;
  scaler_ = sws_getCachedContext(
      scaler_, held_->width, held_->height, static_cast<AVPixelFormat>(held_->format), held_->width,
      held_->height, AV_PIX_FMT_RGB0, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  // Bitmap pixels are 0x00BBGGRR words: red, green, blue, unused in memory.
  uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  return sws_scale(scaler_, held_->data, held_->linesize, 0, held_->height, planes, strides) ==
         held_->height;
}

class FfmpegMovieLibrary final : public MovieLibrary {
 public:
  FfmpegMovieLibrary() {
    // FFmpeg's own messages would go to stderr: the caller gets the reason as the error.
    av_log_set_level(AV_LOG_QUIET);
  }

  std::unique_ptr<DecodedMovie> open(const std::string& path, const std::atomic<bool>& interrupted,
                                     MovieInfo& info, std::string& error) override {
    auto movie = std::make_unique<FfmpegMovie>(interrupted);
    if (!movie->Open(path, info, error)) return nullptr;
    return movie;
  }
};

}  // namespace

}  // namespace plat::media

extern "C" PLAT_MOVIE_LIBRARY_API plat::media::MovieLibrary* plat_movie_library(int32_t interface) {
  if (interface != plat::media::kMovieLibraryInterface) return nullptr;
  static plat::media::FfmpegMovieLibrary library;
  return &library;
}
