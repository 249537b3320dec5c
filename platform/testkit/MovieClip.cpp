/*
 * Encodes a short clip whose frames carry their own number as black and white bars, and reads that
 * number back from a decoded picture. Writing sets up the container and the encoder, writes the
 * header, sends the frames in order, flushes the encoder and ends with the trailer; one frame
 * buffer and one packet serve the whole clip. Drawing and reading share no data but the layout of
 * the bars, so a change to one must be made in the other.
 */
#include "platform/testkit/MovieClip.h"

#include <cstdlib>

#include "platform/gfx/Bitmap.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace plat::testkit {

namespace {

// Eight bits wrap at 256: frame 256 shows the same bars as frame 0.
constexpr int kBits = 8;

// Owns the FFmpeg objects, so an early return frees whatever was made so far. The stream belongs
// to the format context and is freed with it.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends the frame (null: the end) and writes every packet that comes out.
  bool Encode(AVFrame* picture) {
    // Each send is followed by receiving until the encoder wants more input (EAGAIN) or has ended
    // (EOF), so the next send is not refused for waiting output.
    if (avcodec_send_frame(codec, picture) < 0) return false;
    for (;;) {
      const int result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return false;
      // The muxer may have chosen another time base: frame 3 at 1/25 becomes 10800 at 1/90000.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }
};

void FillFrame(AVFrame& frame, const ClipSpec& clip, int32_t number) {
  const int32_t width = clip.width;
  const int32_t height = clip.height;
  const bool full_range = frame.format == AV_PIX_FMT_YUVJ420P;
  const uint8_t white = full_range ? 255 : 235;
  const uint8_t black = full_range ? 0 : 16;
  uint32_t seed = 2166136261u ^ static_cast<uint32_t>(number);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0];
    // With height 48, rows 0 to 5 give bit 7 and rows 42 to 47 give bit 0.
    const int32_t bit = kBits - 1 - (y * kBits) / height;
    const uint8_t bar = (number >> bit) & 1 ? white : black;
    for (int32_t x = 0; x < width; ++x) {
      if (x < width / 2) {
        row[x] = bar;
      } else if (clip.textured) {
        // Soft shapes that move by two pixels a frame, with a little sensor noise on them, as
        // a camera's picture has.
        seed = seed * 1664525u + 1013904223u;
        const int32_t u = (x + 2 * number) & 255;
        const int32_t v = y & 255;
        // Both terms run from 0 to 127, so the stored value lies between 40 and 170 and fits a
        // byte.
        const int32_t shade = (u < 128 ? u : 255 - u) + (v < 128 ? v : 255 - v);
        row[x] = static_cast<uint8_t>(shade / 2 + 40 + (seed >> 30));
      } else {
        row[x] = 128;
      }
    }
  }
  // The colour planes have half the size, rounded up for odd sizes. The left half stays at the
  // neutral 128, so the bars remain grey.
  for (int plane = 1; plane < 3; ++plane) {
    for (int32_t y = 0; y < (height + 1) / 2; ++y) {
      uint8_t* row = frame.data[plane] + static_cast<ptrdiff_t>(y) * frame.linesize[plane];
      for (int32_t x = 0; x < (width + 1) / 2; ++x) {
        row[x] = clip.textured && x >= width / 4
                     ? static_cast<uint8_t>(96 + ((x + y + number) & 63))
                     : 128;
      }
    }
  }
}

}  // namespace

bool write_movie_clip(const std::string& path, const ClipSpec& clip, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  av_log_set_level(AV_LOG_QUIET);
  Writer w;
  if (avformat_alloc_output_context2(&w.format, nullptr, nullptr, path.c_str()) < 0 || !w.format)
    return fail("no container for the file's extension");
  const AVCodec* encoder = avcodec_find_encoder_by_name(clip.codec.c_str());
  if (!encoder) return fail("no such encoder");
  w.codec = avcodec_alloc_context3(encoder);
  w.stream = avformat_new_stream(w.format, nullptr);
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.codec || !w.stream || !w.frame || !w.packet) return fail("out of memory");

  w.codec->width = clip.width;
  w.codec->height = clip.height;
  w.codec->time_base = AVRational{1, clip.rate};
  w.codec->framerate = AVRational{clip.rate, 1};
  // The MJPEG encoder gets full-range samples, the others limited range; FillFrame picks its black
  // and white to suit.
  w.codec->pix_fmt = encoder->id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  w.codec->gop_size = clip.key_frame_interval;
  w.codec->max_b_frames = 0;
  w.codec->thread_count = 1;
  // Asks for a fixed quantiser instead of a bit rate, so the bars keep their quality at any
  // picture size.
  w.codec->flags |= AV_CODEC_FLAG_QSCALE;
  w.codec->global_quality = FF_QP2LAMBDA * 3;
  // Must be set before the encoder opens, since that is when it puts its headers into the
  // extradata copied to the stream below.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.codec, encoder, nullptr) < 0) return fail("the encoder refused the clip");
  if (avcodec_parameters_from_context(w.stream->codecpar, w.codec) < 0)
    return fail("the stream cannot take the encoder's parameters");
  w.stream->time_base = w.codec->time_base;
  w.stream->avg_frame_rate = w.codec->framerate;
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write");
  if (avformat_write_header(w.format, nullptr) < 0) return fail("cannot write the header");

  w.frame->format = w.codec->pix_fmt;
  w.frame->width = clip.width;
  w.frame->height = clip.height;
  if (av_frame_get_buffer(w.frame, 0) < 0) return fail("out of memory");
  for (int32_t i = 0; i < clip.frames; ++i) {
    // The encoder may still hold the last picture; this gives the frame a buffer of its own before
    // FillFrame draws over it.
    if (av_frame_make_writable(w.frame) < 0) return fail("out of memory");
    FillFrame(*w.frame, clip, i);
    w.frame->pts = i;
    if (!w.Encode(w.frame)) return fail("the encoder failed");
  }
  if (!w.Encode(nullptr)) return fail("the encoder failed at the end");
  if (av_write_trailer(w.format) < 0) return fail("cannot write the trailer");
  return true;
}

int32_t clip_frame_number(const gfx::Bitmap& picture) {
  if (picture.width() < 4 || picture.height() < kBits) return -1;
  const int32_t x = picture.width() / 4;
  int32_t number = 0;
  // With height 48, bit 7 is read at row 3 and bit 0 at row 45, far from the edges that
  // compression blurs.
  for (int bit = 0; bit < kBits; ++bit) {
    // The middle row of the bar.
    const int32_t y = ((2 * (kBits - 1 - bit) + 1) * picture.height()) / (2 * kBits);
    const uint32_t c = picture.pixel(x, y);
    const int32_t grey =
        static_cast<int32_t>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
    if (grey > 96 && grey < 160) return -1;  // neither black nor white: no bar here
    if (grey >= 160) number |= 1 << bit;
  }
  return number;
}

}  // namespace plat::testkit
