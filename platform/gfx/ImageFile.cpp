/*
 * Converts between bitmaps and the BMP, ICO/CUR and PNG formats, in memory and on disk. The load
 * functions read the whole file and pass its bytes to a decoder. BMP files and the non-PNG images
 * inside icons share one path: read_dib_header fills a DibInfo, which decode_dib_pixels then
 * follows to the pixels. Sizes are checked against the limits and against the bytes present before
 * a picture is allocated. Decoders report failure by an empty result together with an ImageError.
 */
#include "platform/gfx/ImageFile.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/gfx/ImageLimits.h"

namespace plat::gfx {

namespace {

using image_limits::kMaxDimension;
using image_limits::kMaxPixels;
using image_limits::set;

// Little-endian access to a byte span it does not own. The read methods do not check bounds, so
// has() must have covered the range first.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  // Written as a subtraction so that a huge `n` cannot wrap around: with 12 bytes, has(10, 3)
  // compares 3 with 2 and is false.
  bool has(size_t at, size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  uint8_t u8(size_t at) const { return b_[at]; }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(b_[at] | (b_[at + 1] << 8)); }
  uint32_t u32(size_t at) const {
    return static_cast<uint32_t>(b_[at]) | (static_cast<uint32_t>(b_[at + 1]) << 8) |
           (static_cast<uint32_t>(b_[at + 2]) << 16) | (static_cast<uint32_t>(b_[at + 3]) << 24);
  }
  int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
  size_t size() const { return b_.size(); }
  std::span<const uint8_t> bytes() const { return b_; }

 private:
  std::span<const uint8_t> b_;
};

int mask_shift(uint32_t mask) {
  // Without this an empty mask would keep the loop below running forever.
  if (!mask) return 0;
  int s = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// A channel's value scaled to 0..255; a mask of any width, up to all 32 bits, stays in range.
uint32_t mask_channel(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  int s = mask_shift(mask);
  uint64_t m = mask >> s;
  // The division by the mask's own maximum makes a full channel 255: for five bits, 31 gives 255
  // and 16 gives 131. The product needs 64 bits when the mask is wide.
  return static_cast<uint32_t>(((v >> s) & m) * 255u / m);
}

// What the decoders need to know of a bitmap, filled by read_dib_header. Rows are stored bottom-up
// unless `top_down` is set.
struct DibInfo {
  int32_t width = 0;
  int32_t height = 0;
  bool top_down = false;
  uint16_t bit_count = 0;
  uint32_t compression = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  std::vector<uint32_t> palette;     // 0x00BBGGRR
  size_t pixels_at = 0;              // offset of the pixel bits
};

// Reads the header and palette of a device-independent bitmap at `at`. `pixels_at` of 0 means
// the pixels follow the palette (icons); `height_is_doubled` for the image-plus-mask of icons.
bool read_dib_header(const Reader& r, size_t at, size_t pixels_at, bool height_is_doubled,
                     DibInfo& info, ImageError* error) {
  if (!r.has(at, 4)) return set(error, ImageError::Truncated), false;
  uint32_t header = r.u32(at);
  size_t palette_entry = 4;
  // The sizes as the file gives them: a negative height is a top-down picture, so its magnitude
  // is taken in 64 bits, where the smallest 32-bit number has one too.
  int64_t width = 0;
  int64_t height = 0;
  // The old 12-byte header has unsigned 16-bit sizes and palette entries of three bytes instead of
  // four.
  if (header == 12) {
    if (!r.has(at, 12)) return set(error, ImageError::Truncated), false;
    width = r.u16(at + 4);
    height = r.u16(at + 6);
    info.bit_count = r.u16(at + 10);
    palette_entry = 3;
  } else if (header >= 40 && header <= 124) {
    // The full stated header must be present, which also covers the mask and palette fields read
    // further down.
    if (!r.has(at, header)) return set(error, ImageError::Truncated), false;
    width = r.i32(at + 4);
    height = r.i32(at + 8);
    info.bit_count = r.u16(at + 14);
    info.compression = r.u32(at + 16);
  } else {
    return set(error, ImageError::NotAnImage), false;
  }
  info.top_down = height < 0;
  if (height < 0) height = -height;
  // Icons count the image and its mask in one height, so a 32 by 32 icon states 64.
  if (height_is_doubled) height /= 2;
  if (width <= 0 || height <= 0) return set(error, ImageError::NotAnImage), false;
  // Each side is tested before the product, so the multiplication works on small numbers only.
  if (width > kMaxDimension || height > kMaxDimension || width * height > kMaxPixels) {
    return set(error, ImageError::TooLarge), false;
  }
  info.width = static_cast<int32_t>(width);
  info.height = static_cast<int32_t>(height);
  switch (info.bit_count) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return set(error, ImageError::Unsupported), false;
  }
  size_t after = at + header;
  // Compression: 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with alpha.
  if (info.compression == 3 || info.compression == 6) {
    if (info.bit_count != 16 && info.bit_count != 32)
      return set(error, ImageError::Unsupported), false;
    // Longer headers contain the masks themselves, at offset 40; with the 40-byte header they
    // follow it, and the palette or pixels start after them.
    if (header >= 52) {
      for (int i = 0; i < (header >= 56 ? 4 : 3); ++i) info.masks[i] = r.u32(at + 40 + 4 * i);
    } else {
      int n = info.compression == 6 ? 4 : 3;
      if (!r.has(after, 4 * n)) return set(error, ImageError::Truncated), false;
      for (int i = 0; i < n; ++i) info.masks[i] = r.u32(after + 4 * i);
      after += 4 * n;
    }
  } else if (info.compression == 1) {
    if (info.bit_count != 8) return set(error, ImageError::Unsupported), false;
  } else if (info.compression == 2) {
    if (info.bit_count != 4) return set(error, ImageError::Unsupported), false;
  } else if (info.compression != 0) {
    return set(error, ImageError::Unsupported), false;
  } else if (info.bit_count == 16) {
    // Without masks in the file, 16-bit pixels have five bits per channel, so 0x7FFF decodes to
    // white.
    info.masks[0] = 0x7C00;
    info.masks[1] = 0x03E0;
    info.masks[2] = 0x001F;
  } else if (info.bit_count == 32) {
    // The fourth mask stays 0, so the top byte is ignored here; decode_icons sets that mask itself
    // for icon images.
    info.masks[0] = 0x00FF0000;
    info.masks[1] = 0x0000FF00;
    info.masks[2] = 0x000000FF;
  }
  if (info.bit_count <= 8) {
    uint32_t used = header >= 40 ? r.u32(at + 32) : 0;
    // A count of 0 means a full palette, 256 entries for 8 bits. Larger counts are cut to what the
    // pixels can index: at 4 bits, 300 stated entries give 16 kept.
    uint32_t count = used ? std::min<uint32_t>(used, 1u << info.bit_count) : (1u << info.bit_count);
    if (!r.has(after, static_cast<size_t>(count) * palette_entry)) {
      return set(error, ImageError::Truncated), false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      size_t e = after + i * palette_entry;
      info.palette.push_back(rgb(r.u8(e + 2), r.u8(e + 1), r.u8(e)));
    }
    after += static_cast<size_t>(count) * palette_entry;
    // Entries beyond the kept ones still take up room in the file, so the pixels start after them
    // (284 more in that case). pixels_fit later checks that this offset lies inside the file.
    if (used > count) after += static_cast<size_t>(used - count) * palette_entry;
  }
  info.pixels_at = pixels_at ? pixels_at : after;
  return true;
}

size_t row_stride(int32_t width, int bits) {
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits take 30 bytes and give a stride of
  // 32, and 33 pixels of 1 bit give 8.
  return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}

// Decodes run-length encoded pixels into palette indices, bottom-up rows.
bool decode_rle(const Reader& r, const DibInfo& info, std::vector<uint8_t>& indices) {
  // Pixels the stream skips or never reaches keep index 0.
  indices.assign(static_cast<size_t>(info.width) * info.height, 0);
  size_t p = info.pixels_at;
  int32_t x = 0, y = 0;
  bool four = info.bit_count == 4;
  // A row ends at the picture's edge: pixels and moves past it are dropped there, so no count in
  // the file carries the column beyond the width.
  auto put = [&](uint8_t v) {
    if (x >= info.width) return;
    if (y < info.height) indices[static_cast<size_t>(y) * info.width + x] = v;
    ++x;
  };
  // The data is a series of byte pairs: a count above 0 repeats a value, and a count of 0
  // introduces one of the commands below. Data that stops without an end mark is accepted with
  // what was decoded so far.
  while (r.has(p, 2)) {
    uint8_t count = r.u8(p), value = r.u8(p + 1);
    p += 2;
    if (count > 0) {
      // With 4 bits the value holds two colours that alternate, the high half first: count 3 and
      // value 0x12 give 1, 2, 1.
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      return true;
    } else if (value == 2) {  // delta
      if (!r.has(p, 2)) return false;
      // Clamped like the pixels, so repeated moves cannot push the column past the width.
      x = std::min<int32_t>(x + r.u8(p), info.width);
      y += r.u8(p + 1);
      p += 2;
    } else {  // absolute run of `value` pixels, padded to 16 bits
      // Five 4-bit pixels take 3 bytes, and the step at the end of this branch rounds that up to
      // 4.
      size_t bytes = four ? (value + 1) / 2 : value;
      if (!r.has(p, bytes)) return false;
      for (int i = 0; i < value; ++i) {
        uint8_t b = r.u8(p + (four ? i / 2 : i));
        put(four ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      p += (bytes + 1) & ~size_t{1};
    }
    // Checked after each command that can move down, so the row stays within 255 of the height and
    // cannot overflow.
    if (y >= info.height) return true;
  }
  return true;
}

// Whether the bytes from the pixels' offset on can hold the declared picture, checked before a
// pixel is allocated. Uncompressed rows must all be there. A run-length pair of two bytes gives at
// most 255 pixels, so a picture of more pixels than that allows is longer than its file.
bool pixels_fit(const Reader& r, const DibInfo& info) {
  // Must come first: the subtraction below would wrap if the offset lay past the end.
  if (info.pixels_at > r.size()) return false;
  const size_t left = r.size() - info.pixels_at;
  if (info.compression == 1 || info.compression == 2) {
    // With 100 bytes left there can be 50 pairs and thus at most 12750 pixels.
    return static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height) <=
           static_cast<uint64_t>(left / 2) * 255u;
  }
  return r.has(info.pixels_at, row_stride(info.width, info.bit_count) * info.height);
}

// Builds the bitmap from a header already read. A 1-bit picture becomes a monochrome bitmap only
// if the caller allows it and both palette colours are pure black or white; otherwise its colours
// would be lost, so it becomes a 32-bit one.
std::shared_ptr<Bitmap> decode_dib_pixels(const Reader& r, const DibInfo& info, bool allow_mono,
                                          ImageError* error) {
  if (!pixels_fit(r, info)) return set(error, ImageError::Truncated), nullptr;
  bool mono = false;
  if (allow_mono && info.bit_count == 1 && info.palette.size() == 2) {
    auto bw = [](Color c) { return c == 0 || c == 0xFFFFFF; };
    mono = bw(info.palette[0]) && bw(info.palette[1]);
  }
  auto bm = Bitmap::create({info.width, info.height},
                           mono ? BitmapFormat::Monochrome : BitmapFormat::Rgb32);
  // An index beyond a short palette gives black instead of reading past its end.
  auto palette_at = [&](uint32_t i) { return i < info.palette.size() ? info.palette[i] : 0u; };
  auto dest_row = [&](int32_t file_row) {
    // Turns a file row into a bitmap row: in a bottom-up picture of height 3, file row 0 is row 2.
    return bm->scanline(info.top_down ? file_row : info.height - 1 - file_row);
  };
  if (info.compression == 1 || info.compression == 2) {
    std::vector<uint8_t> idx;
    if (!decode_rle(r, info, idx)) return set(error, ImageError::Truncated), nullptr;
    for (int32_t y = 0; y < info.height; ++y) {
      uint32_t* row = dest_row(y);
      for (int32_t x = 0; x < info.width; ++x)
        row[x] = palette_at(idx[static_cast<size_t>(y) * info.width + x]);
    }
    return bm;
  }
  size_t stride = row_stride(info.width, info.bit_count);
  bool any_alpha = false;
  for (int32_t y = 0; y < info.height; ++y) {
    size_t at = info.pixels_at + stride * y;
    uint32_t* row = dest_row(y);
    for (int32_t x = 0; x < info.width; ++x) {
      uint32_t c = 0;
      switch (info.bit_count) {
        case 1:
          c = palette_at((r.u8(at + x / 8) >> (7 - x % 8)) & 1);
          break;
        case 4:
          c = palette_at((x & 1) ? (r.u8(at + x / 2) & 0x0F) : (r.u8(at + x / 2) >> 4));
          break;
        case 8:
          c = palette_at(r.u8(at + x));
          break;
        case 24:
          c = rgb(r.u8(at + 3 * x + 2), r.u8(at + 3 * x + 1), r.u8(at + 3 * x));
          break;
        case 16:
        case 32: {
          uint32_t v = info.bit_count == 16 ? r.u16(at + 2 * x) : r.u32(at + 4 * x);
          c = rgb(static_cast<uint8_t>(mask_channel(v, info.masks[0])),
                  static_cast<uint8_t>(mask_channel(v, info.masks[1])),
                  static_cast<uint8_t>(mask_channel(v, info.masks[2])));
          if (info.masks[3]) {
            uint32_t a = mask_channel(v, info.masks[3]);
            // Many 32-bit images leave the top byte at 0 throughout. The bitmap counts as having
            // alpha only if some pixel is not 0 there, since such a picture would otherwise be
            // fully transparent.
            any_alpha = any_alpha || a != 0;
            c |= a << 24;
          }
          break;
        }
      }
      row[x] = c;
    }
  }
  bm->set_has_alpha(any_alpha);
  return bm;
}

// Whether a PNG's compressed image data can hold the rows its header declares. Deflate makes at
// most 1032 bytes of one, so rows that need more than that many times the data are not in the file;
// the reader refuses them before it allocates the picture.
bool png_rows_fit(std::span<const uint8_t> file) {
  const auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(file[at]) << 24) | (static_cast<uint32_t>(file[at + 1]) << 16) |
           (static_cast<uint32_t>(file[at + 2]) << 8) | static_cast<uint32_t>(file[at + 3]);
  };
  // The header chunk follows the eight-byte signature: width, height, bit depth, colour type.
  if (file.size() < 8 + 8 + 13) return false;
  const uint64_t width = be32(16), height = be32(20);
  const uint64_t depth = file[24];
  // Greyscale and palette images have one sample per pixel and take the default branch.
  uint64_t channels = 1;
  switch (file[25]) {
    case 2:
      channels = 3;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      break;
  }
  // Each row has one filter byte before its samples, which are rounded up to whole bytes. A 100 by
  // 100 RGBA picture of depth 8 needs 100 * 401 = 40100 bytes, so at least 38 bytes of compressed
  // data.
  const uint64_t raw = height * (1 + (width * channels * depth + 7) / 8);
  uint64_t data = 0;
  for (size_t at = 8; at + 8 <= file.size();) {
    const uint64_t length = be32(at);
    // A chunk may claim more than the file holds; only the bytes really there are counted.
    const uint64_t present = std::min<uint64_t>(length, file.size() - at - 8);
    if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0) data += present;
    // The 12 bytes are the length, type and checksum around the data. Since each step moves at
    // least that far, the loop ends even when lengths are 0.
    at += 12 + static_cast<size_t>(std::min<uint64_t>(length, file.size()));
  }
  return raw <= data * 1032 + 1024;
}

}  // namespace

// Reads a whole picture file, up to the size limit for pictures. An empty file and a failure both
// give an empty vector, so callers tell them apart by the error; it is not written on success and
// must start as None.
std::vector<uint8_t> read_file_bytes(const std::string& path, ImageError* error) {
  files::WholeFileError failure = files::WholeFileError::None;
  auto bytes = files::read_whole_file_bytes(path, files::whole_file_limit::kPicture, &failure);
  if (!bytes) {
    set(error,
        failure == files::WholeFileError::TooLarge ? ImageError::TooLarge : ImageError::CannotRead);
    return {};
  }
  return std::move(*bytes);
}

// Decodes a BMP file: a 14-byte file header with the pixel offset at byte 10, then the bitmap
// header. The reader spans the whole file, so that offset can be used as it stands.
std::shared_ptr<Bitmap> decode_bmp(std::span<const uint8_t> file, ImageError* error) {
  set(error, ImageError::None);
  Reader r(file);
  if (!r.has(0, 14)) return set(error, ImageError::Truncated), nullptr;
  if (r.u8(0) != 'B' || r.u8(1) != 'M') return set(error, ImageError::NotAnImage), nullptr;
  uint32_t off_bits = r.u32(10);
  DibInfo info;
  if (!read_dib_header(r, 14, off_bits, false, info, error)) return nullptr;
  if (off_bits == 0) info.pixels_at = 14 + r.u32(14) + info.palette.size() * 4;
  return decode_dib_pixels(r, info, true, error);
}

std::shared_ptr<Bitmap> load_bmp(const std::string& path, ImageError* error) {
  // A local error, so that a failed read is noticed whatever the caller passed in.
  ImageError e = ImageError::None;
  auto bytes = read_file_bytes(path, &e);
  if (e != ImageError::None) return set(error, e), nullptr;
  return decode_bmp(bytes, error);
}

// Writes an uncompressed, bottom-up BMP: 1 bit per pixel with a black and white palette for
// monochrome bitmaps, 24 bits for the rest, where alpha is dropped. A 10 by 2 colour picture has a
// stride of 32 and takes 54 + 64 = 118 bytes.
std::vector<uint8_t> encode_bmp(const Bitmap& bm) {
  bool mono = bm.is_monochrome();
  int bits = mono ? 1 : 24;
  size_t stride = row_stride(bm.width(), bits);
  size_t palette = mono ? 8 : 0;
  size_t offset = 14 + 40 + palette;
  std::vector<uint8_t> out(offset + stride * bm.height(), 0);
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = v & 0xFF;
    out[at + 1] = (v >> 8) & 0xFF;
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, static_cast<uint32_t>(offset));
  put32(14, 40);
  put32(18, static_cast<uint32_t>(bm.width()));
  // A positive height declares the rows bottom-up, which the row order in the loop below has to
  // match.
  put32(22, static_cast<uint32_t>(bm.height()));
  put16(26, 1);
  put16(28, static_cast<uint32_t>(bits));
  put32(34, static_cast<uint32_t>(stride * bm.height()));
  put32(38, 3780);  // 96 dpi in pixels per metre
  put32(42, 3780);
  if (mono) {
    put32(46, 2);
    put32(54, 0x000000);
    put32(58, 0xFFFFFF);
  }
  for (int32_t y = 0; y < bm.height(); ++y) {
    size_t at = offset + stride * (bm.height() - 1 - y);
    const uint32_t* row = bm.scanline(y);
    for (int32_t x = 0; x < bm.width(); ++x) {
      Color c = row[x];
      if (mono) {
        // The buffer starts zeroed, so only the bits of pixels that are not black need setting;
        // the leftmost pixel takes the highest bit.
        if (c & 0xFFFFFF) out[at + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else {
        out[at + 3 * x] = blue_of(c);
        out[at + 3 * x + 1] = green_of(c);
        out[at + 3 * x + 2] = red_of(c);
      }
    }
  }
  return out;
}

// Decodes all images of an icon or cursor file in two passes: the first adds up the sizes from the
// headers, the second decodes. If one image is bad the whole result is empty, so callers never get
// part of a file.
std::vector<Icon> decode_icons(std::span<const uint8_t> file, ImageError* error) {
  set(error, ImageError::None);
  Reader r(file);
  std::vector<Icon> out;
  if (!r.has(0, 6)) return set(error, ImageError::Truncated), out;
  uint16_t type = r.u16(2), count = r.u16(4);
  if (r.u16(0) != 0 || (type != 1 && type != 2)) return set(error, ImageError::NotAnImage), out;
  // A file without images is no icon, and says so.
  if (count == 0) return set(error, ImageError::NotAnImage), out;
  if (!r.has(6, static_cast<size_t>(count) * 16)) return set(error, ImageError::Truncated), out;
  // Entries may name the same bytes, so a small file could stand for thousands of large
  // pictures: the pixels of all the images together, as their headers give them, may be no more
  // than one picture's.
  int64_t pixels = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t e = 6 + static_cast<size_t>(i) * 16;
    const uint32_t size = r.u32(e + 8), offset = r.u32(e + 12);
    if (!r.has(offset, size)) return set(error, ImageError::Truncated), out;
    // Offsets inside an image count from its own start, hence a reader on just that part.
    Reader ir(file.subspan(offset, size));
    int64_t width = 0, height = 0;
    if (size >= 24 && ir.u8(0) == 0x89 && ir.u8(1) == 'P') {
      // A PNG image's header: its width and height, big-endian, at 16 and 20.
      const auto big32 = [&ir](size_t at) {
        return (int64_t{ir.u8(at)} << 24) | (int64_t{ir.u8(at + 1)} << 16) |
               (int64_t{ir.u8(at + 2)} << 8) | int64_t{ir.u8(at + 3)};
      };
      width = big32(16);
      height = big32(20);
    } else if (size >= 12 && ir.u32(0) == 12) {
      width = ir.u16(4);
      // Halved because the stated height includes the mask, as in read_dib_header.
      height = ir.u16(6) / 2;
    } else if (size >= 12) {
      width = std::abs(int64_t{ir.i32(4)});
      height = std::abs(int64_t{ir.i32(8)}) / 2;
    }
    // Each side is capped before multiplying, since two 32-bit sizes could overflow the product.
    // Images too short for a header add 0 here and are left to the second pass to refuse.
    pixels += std::min(width, kMaxDimension) * std::min(height, kMaxDimension);
    if (pixels > kMaxPixels) return set(error, ImageError::TooLarge), out;
  }
  for (uint16_t i = 0; i < count; ++i) {
    size_t e = 6 + static_cast<size_t>(i) * 16;
    uint32_t size = r.u32(e + 8), offset = r.u32(e + 12);
    if (!r.has(offset, size)) return set(error, ImageError::Truncated), std::vector<Icon>{};
    auto bytes = file.subspan(offset, size);
    Icon icon;
    icon.is_cursor = type == 2;
    // In a cursor's directory entry these two fields are the hot spot; in an icon's they have
    // another meaning and are not read.
    if (icon.is_cursor) icon.hotspot = {r.u16(e + 4), r.u16(e + 6)};
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (size >= 4 && std::equal(kPng, kPng + 4, bytes.begin())) {
      auto image = decode_png(bytes, error);
      if (!image) return {};
      // PNG images bring no mask, so one is made from the alpha: white where a pixel is fully
      // transparent, black where it shows even a little.
      auto mask = Bitmap::create(image->size(), BitmapFormat::Monochrome);
      for (int32_t y = 0; y < image->height(); ++y) {
        for (int32_t x = 0; x < image->width(); ++x) {
          bool clear = image->has_alpha() && (image->scanline(y)[x] >> 24) == 0;
          mask->scanline(y)[x] = clear ? 0xFFFFFFu : 0u;
        }
      }
      icon.image = image;
      icon.mask = mask;
    } else {
      Reader ir(bytes);
      DibInfo info;
      if (!read_dib_header(ir, 0, 0, true, info, error)) return {};
      // A 32-bit icon image carries its opacity in the top byte.
      if (info.bit_count == 32 && info.compression == 0) info.masks[3] = 0xFF000000u;
      auto image = decode_dib_pixels(ir, info, false, error);
      if (!image) return {};
      // The AND mask follows the image: one bit per pixel, white where the background shows.
      size_t mask_at = info.pixels_at + row_stride(info.width, info.bit_count) * info.height;
      size_t mask_stride = row_stride(info.width, 1);
      auto mask = Bitmap::create(image->size(), BitmapFormat::Monochrome);
      bool has_mask = ir.has(mask_at, mask_stride * info.height);
      for (int32_t y = 0; y < info.height && has_mask; ++y) {
        // The mask's rows are bottom-up like the image's and padded to 32 bits on their own, so a
        // 16 pixel wide mask takes 4 bytes a row.
        size_t at = mask_at + mask_stride * (info.height - 1 - y);
        for (int32_t x = 0; x < info.width; ++x) {
          bool set_bit = (ir.u8(at + x / 8) >> (7 - x % 8)) & 1;
          mask->scanline(y)[x] = set_bit ? 0xFFFFFFu : 0u;
        }
      }
      // A missing mask is acceptable only when the image has alpha to be drawn with.
      if (!has_mask && !image->has_alpha())
        return set(error, ImageError::Truncated), std::vector<Icon>{};
      icon.image = image;
      icon.mask = mask;
    }
    out.push_back(std::move(icon));
  }
  return out;
}

// Picks the largest image that fits within `wanted`, or the smallest of all if none fits. Of 16,
// 32 and 48 pixel images, a wish for 40 gives 32 and a wish for 8 gives 16. Between equal areas
// the earlier one stays.
Icon load_icon(const std::string& path, Size wanted, ImageError* error) {
  ImageError e = ImageError::None;
  auto bytes = read_file_bytes(path, &e);
  if (e != ImageError::None) return set(error, e), Icon{};
  auto icons = decode_icons(bytes, error);
  if (icons.empty()) return {};
  const Icon* best = nullptr;
  for (const auto& icon : icons) {
    Size s = icon.size();
    bool fits = s.cx <= wanted.cx && s.cy <= wanted.cy;
    if (!best) {
      best = &icon;
      continue;
    }
    Size b = best->size();
    bool best_fits = b.cx <= wanted.cx && b.cy <= wanted.cy;
    // An image that fits replaces one that does not, whatever their areas.
    if (fits && (!best_fits || s.cx * s.cy > b.cx * b.cy))
      best = &icon;
    else if (!fits && !best_fits && s.cx * s.cy < b.cx * b.cy)
      best = &icon;
  }
  return *best;
}

// Decodes through libpng's simplified interface in two steps: the first reads the header, the
// second the pixels. In between, the size and the amount of data are checked, so that a refused
// file costs no allocation of its picture.
std::shared_ptr<Bitmap> decode_png(std::span<const uint8_t> file, ImageError* error) {
  set(error, ImageError::None);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    return set(error, ImageError::NotAnImage), nullptr;
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxDimension ||
      image.height > kMaxDimension || int64_t{image.width} * int64_t{image.height} > kMaxPixels) {
    // The first step has allocated reader state, which each early return must release.
    png_image_free(&image);
    return set(error, ImageError::TooLarge), nullptr;
  }
  if (!png_rows_fit(file)) {
    png_image_free(&image);
    return set(error, ImageError::Truncated), nullptr;
  }
  // Read before the format is overwritten with the one wanted for output, which has alpha for any
  // file.
  bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // RGBA bytes in memory are exactly the pixel layout: red in the low byte, alpha on top.
  image.format = PNG_FORMAT_RGBA;
  auto bm = Bitmap::create({static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)});
  // A row stride of 0 means rows packed without gaps, four bytes a pixel.
  if (!png_image_finish_read(&image, nullptr, bm->data(), 0, nullptr)) {
    png_image_free(&image);
    return set(error, ImageError::Truncated), nullptr;
  }
  bm->set_has_alpha(alpha);
  return bm;
}

std::shared_ptr<Bitmap> load_png(const std::string& path, ImageError* error) {
  ImageError e = ImageError::None;
  auto bytes = read_file_bytes(path, &e);
  if (e != ImageError::None) return set(error, e), nullptr;
  return decode_png(bytes, error);
}

// Encodes with alpha if the bitmap has it and as plain RGB otherwise. The result is empty for a
// bitmap without pixels or when libpng fails, and write_png treats both as a failure to write.
std::vector<uint8_t> encode_png(const Bitmap& bm) {
  if (bm.width() == 0 || bm.height() == 0) return {};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bm.width());
  image.height = static_cast<png_uint_32>(bm.height());
  image.format = bm.has_alpha() ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb_bytes;
  const void* src = bm.data();
  // Without alpha the pixels are repacked to three bytes each, so the unused top byte does not
  // reach the file; with alpha the bitmap's memory is passed as it is.
  if (!bm.has_alpha()) {
    rgb_bytes.resize(static_cast<size_t>(bm.width()) * bm.height() * 3);
    size_t i = 0;
    for (int32_t y = 0; y < bm.height(); ++y) {
      const uint32_t* row = bm.scanline(y);
      for (int32_t x = 0; x < bm.width(); ++x) {
        rgb_bytes[i++] = red_of(row[x]);
        rgb_bytes[i++] = green_of(row[x]);
        rgb_bytes[i++] = blue_of(row[x]);
      }
    }
    src = rgb_bytes.data();
  }
  png_alloc_size_t size = 0;
  // The first call only finds out how much room the result needs; the second encodes into a buffer
  // of that size.
  if (!png_image_write_get_memory_size(image, size, 0, src, 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, src, 0, nullptr)) return {};
  // The second call puts the number of bytes really written into `size`, so the buffer is cut to
  // that.
  out.resize(size);
  return out;
}

bool write_png(const Bitmap& bitmap, const std::string& path, ImageError* error) {
  set(error, ImageError::None);
  auto bytes = encode_png(bitmap);
  if (bytes.empty()) return set(error, ImageError::CannotWrite), false;
  // Written new and renamed into place: a link or a file already at the name, or at a name of
  // its own beside it, is never written through.
  const std::string_view written(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!files::replace_file(path, written)) return set(error, ImageError::CannotWrite), false;
  return true;
}

}  // namespace plat::gfx
