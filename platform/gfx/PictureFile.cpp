// JPEG and GIF readers, and the choice of a reader by a picture file's content. Both libraries
// read from the bytes in memory; every size is checked against the limits of a picture before a
// pixel is allocated.
// clang-format off
// jpeglib.h needs <cstdio> before it.
#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageLimits.h"

namespace plat::gfx {

namespace {

using image_limits::kMaxDimension;
using image_limits::kMaxPixels;
using image_limits::set;

bool too_large(int64_t width, int64_t height) {
  return width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
         width * height > kMaxPixels;
}

// ------------------------------------------------------------------------------------- JPEG

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool truncated = false;
};

void jpeg_fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  std::longjmp(errors->jump, 1);
}

void jpeg_quiet(j_common_ptr info, int level) {
  // A warning of a damaged stream (level -1) is remembered; the picture is refused at the end.
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (level < 0) errors->truncated = true;
}

// What the decompressor may use besides a progressive picture's coefficients: its tables and the
// buffers of a row of blocks of the widest picture.
constexpr long kJpegWorkingMemory = 32L << 20;

// Decodes into `pixels_out` (rows top-down) of `size_out`; kept apart from decode_jpeg so that no
// object with a destructor lives in the frame that longjmp leaves.
ImageError jpeg_decode_into(std::span<const uint8_t> file, std::vector<uint32_t>* pixels_out,
                            Size* size_out) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpeg_fail;
  errors.base.emit_message = jpeg_quiet;
  ImageError result = ImageError::None;
  bool started = false;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return started ? ImageError::Truncated : ImageError::NotAnImage;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return ImageError::NotAnImage;
  }
  if (too_large(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return ImageError::TooLarge;
  }
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    return ImageError::Unsupported;
  }
  info.out_color_space = JCS_RGB;
  // A progressive picture keeps every coefficient until its last scan. Each block of each
  // component costs at least a bit of the file, so a picture needs at most 1024 bytes of
  // coefficients per byte of file; a header that claims more is refused (the library's failure
  // to find memory) instead of being given it.
  info.mem->max_memory_to_use = kJpegWorkingMemory + static_cast<long>(file.size()) * 1024;
  started = true;
  jpeg_start_decompress(&info);
  const auto width = static_cast<int32_t>(info.output_width);
  const auto height = static_cast<int32_t>(info.output_height);
  // The row buffer belongs to the decompressor's pool and goes with it.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(width) * 3, 1);
  // The pixels grow with the rows decoded: a file that ends early (the library warns and would go
  // on with grey rows) stops the picture there.
  std::vector<uint32_t>& pixels = *pixels_out;
  while (info.output_scanline < info.output_height) {
    if (jpeg_read_scanlines(&info, rows, 1) != 1 || errors.truncated) {
      result = ImageError::Truncated;
      break;
    }
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = rows[0] + static_cast<size_t>(x) * 3;
      pixels.push_back(rgb(p[0], p[1], p[2]));
    }
  }
  if (result == ImageError::None) jpeg_finish_decompress(&info);
  *size_out = {width, height};
  jpeg_destroy_decompress(&info);
  if (result == ImageError::None && errors.truncated) result = ImageError::Truncated;
  return result;
}

// -------------------------------------------------------------------------------------- GIF

struct GifSource {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

// The most pixels of a logical screen that the first image need not cover.
constexpr int64_t kMaxBareScreenPixels = 1 << 16;

int gif_read(GifFileType* gif, GifByteType* to, int wanted) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const size_t left = source->bytes.size() - source->at;
  const size_t n = std::min(left, static_cast<size_t>(std::max(wanted, 0)));
  std::memcpy(to, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

}  // namespace

std::shared_ptr<Bitmap> decode_jpeg(std::span<const uint8_t> file, ImageError* error) {
  set(error, ImageError::None);
  if (sniff_picture(file) != PictureFormat::Jpeg)
    return set(error, ImageError::NotAnImage), nullptr;
  std::vector<uint32_t> pixels;
  Size size;
  const ImageError result = jpeg_decode_into(file, &pixels, &size);
  if (result != ImageError::None) return set(error, result), nullptr;
  auto out = Bitmap::create(size);
  std::copy(pixels.begin(), pixels.end(), out->data());
  return out;
}

std::shared_ptr<Bitmap> decode_gif(std::span<const uint8_t> file, ImageError* error) {
  set(error, ImageError::None);
  if (sniff_picture(file) != PictureFormat::Gif) return set(error, ImageError::NotAnImage), nullptr;
  GifSource source{file, 0};
  int status = 0;
  GifFileType* gif = DGifOpen(&source, gif_read, &status);
  if (gif == nullptr) return set(error, ImageError::NotAnImage), nullptr;
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      int ignored = 0;
      DGifCloseFile(gif, &ignored);
    }
  } closer{gif};
  if (too_large(gif->SWidth, gif->SHeight)) return set(error, ImageError::TooLarge), nullptr;
  // The records up to the first image: its graphics control (the transparent index) comes before
  // it.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) != GIF_OK || record == TERMINATE_RECORD_TYPE) {
      return set(error, ImageError::Truncated), nullptr;
    }
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record != EXTENSION_RECORD_TYPE) return set(error, ImageError::NotAnImage), nullptr;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
      return set(error, ImageError::Truncated), nullptr;
    GraphicsControlBlock control;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      transparent = control.TransparentColor;
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) != GIF_OK)
        return set(error, ImageError::Truncated), nullptr;
    }
  }
  if (DGifGetImageDesc(gif) != GIF_OK) return set(error, ImageError::Truncated), nullptr;
  const GifImageDesc desc = gif->Image;
  const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (colours == nullptr || desc.Width <= 0 || desc.Height <= 0) {
    return set(error, ImageError::NotAnImage), nullptr;
  }
  if (too_large(desc.Width, desc.Height)) return set(error, ImageError::TooLarge), nullptr;
  // The image's rows grow as they are decoded, in the file's order; an interlaced image sends
  // every eighth row first, then the rows between.
  std::vector<GifPixelType> raster;
  std::vector<int32_t> row_of;
  const auto read_rows = [&](int32_t first, int32_t step) {
    for (int32_t y = first; y < desc.Height; y += step) {
      const size_t at = raster.size();
      raster.resize(at + static_cast<size_t>(desc.Width));
      if (DGifGetLine(gif, raster.data() + at, desc.Width) != GIF_OK) return false;
      row_of.push_back(y);
    }
    return true;
  };
  bool whole = true;
  if (desc.Interlace) {
    whole = read_rows(0, 8) && read_rows(4, 8) && read_rows(2, 4) && read_rows(1, 2);
  } else {
    whole = read_rows(0, 1);
  }
  if (!whole) return set(error, ImageError::Truncated), nullptr;

  // The picture is the logical screen with the image placed on it. A screen far larger than its
  // image holds nothing the file says; the image then stands alone.
  int32_t width = gif->SWidth;
  int32_t height = gif->SHeight;
  int32_t left = desc.Left;
  int32_t top = desc.Top;
  const int64_t image_pixels = int64_t{desc.Width} * desc.Height;
  if (int64_t{width} * height > 4 * image_pixels + kMaxBareScreenPixels) {
    width = desc.Width;
    height = desc.Height;
    left = 0;
    top = 0;
  }
  auto out = Bitmap::create({width, height});
  // The screen outside the first image shows nothing of it.
  out->fill(0);
  bool any_clear = left > 0 || top > 0 || left + desc.Width < width || top + desc.Height < height;
  for (size_t i = 0; i < row_of.size(); ++i) {
    const int32_t py = top + row_of[i];
    if (py < 0 || py >= height) continue;
    uint32_t* line = out->scanline(py);
    const GifPixelType* source = raster.data() + i * static_cast<size_t>(desc.Width);
    for (int32_t x = 0; x < desc.Width; ++x) {
      const int32_t px = left + x;
      if (px < 0 || px >= width) continue;
      const int index = source[x];
      if (index == transparent || index >= colours->ColorCount) {
        line[px] = 0;
        any_clear = true;
        continue;
      }
      const GifColorType& c = colours->Colors[index];
      line[px] = rgb(c.Red, c.Green, c.Blue) | 0xFF000000u;
    }
  }
  if (any_clear) {
    out->set_has_alpha(true);
  } else {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) out->scanline(y)[x] &= 0x00FFFFFFu;
    }
  }
  return out;
}

PictureFormat sniff_picture(std::span<const uint8_t> file) {
  const auto starts = [&](std::initializer_list<uint8_t> magic) {
    if (file.size() < magic.size()) return false;
    return std::equal(magic.begin(), magic.end(), file.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureFormat::Png;
  if (starts({0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'})) {
    return PictureFormat::Gif;
  }
  if (starts({'B', 'M'}) && file.size() >= 26) return PictureFormat::Bmp;
  return PictureFormat::Unknown;
}

std::shared_ptr<Bitmap> decode_picture(std::span<const uint8_t> file, ImageError* error) {
  switch (sniff_picture(file)) {
    case PictureFormat::Png:
      return decode_png(file, error);
    case PictureFormat::Jpeg:
      return decode_jpeg(file, error);
    case PictureFormat::Gif:
      return decode_gif(file, error);
    case PictureFormat::Bmp:
      return decode_bmp(file, error);
    case PictureFormat::Unknown:
      break;
  }
  set(error, ImageError::NotAnImage);
  return nullptr;
}

std::shared_ptr<Bitmap> load_picture(const std::string& path, ImageError* error) {
  ImageError e = ImageError::None;
  auto bytes = read_file_bytes(path, &e);
  if (e != ImageError::None) return set(error, e), nullptr;
  return decode_picture(bytes, error);
}

}  // namespace plat::gfx
