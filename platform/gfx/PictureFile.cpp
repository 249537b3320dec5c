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

// Decodes into `out`; kept apart from decode_jpeg so that no object with a destructor lives in
// the frame that longjmp leaves.
ImageError jpeg_decode_into(std::span<const uint8_t> file, std::shared_ptr<Bitmap>& out) {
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
  started = true;
  jpeg_start_decompress(&info);
  const auto width = static_cast<int32_t>(info.output_width);
  const auto height = static_cast<int32_t>(info.output_height);
  out = Bitmap::create({width, height});
  // The row buffer belongs to the decompressor's pool and goes with it.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(width) * 3, 1);
  while (info.output_scanline < info.output_height) {
    const auto y = static_cast<int32_t>(info.output_scanline);
    if (jpeg_read_scanlines(&info, rows, 1) != 1) {
      result = ImageError::Truncated;
      break;
    }
    uint32_t* line = out->scanline(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = rows[0] + static_cast<size_t>(x) * 3;
      line[x] = rgb(p[0], p[1], p[2]);
    }
  }
  if (result == ImageError::None) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (result == ImageError::None && errors.truncated) result = ImageError::Truncated;
  return result;
}

// -------------------------------------------------------------------------------------- GIF

struct GifSource {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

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
  std::shared_ptr<Bitmap> out;
  const ImageError result = jpeg_decode_into(file, out);
  if (result != ImageError::None) return set(error, result), nullptr;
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
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    return set(error, ImageError::Truncated), nullptr;
  }
  const SavedImage& image = gif->SavedImages[0];
  const GifImageDesc& desc = image.ImageDesc;
  const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (colours == nullptr || desc.Width <= 0 || desc.Height <= 0 || image.RasterBits == nullptr) {
    return set(error, ImageError::NotAnImage), nullptr;
  }
  int transparent = NO_TRANSPARENT_COLOR;
  GraphicsControlBlock control;
  if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) transparent = control.TransparentColor;

  const int32_t width = gif->SWidth;
  const int32_t height = gif->SHeight;
  auto out = Bitmap::create({width, height});
  // The screen outside the first image shows nothing of it.
  out->fill(0);
  bool any_clear = desc.Left > 0 || desc.Top > 0 || desc.Left + desc.Width < width ||
                   desc.Top + desc.Height < height;
  for (int32_t y = 0; y < desc.Height; ++y) {
    const int32_t py = desc.Top + y;
    if (py < 0 || py >= height) continue;
    uint32_t* line = out->scanline(py);
    for (int32_t x = 0; x < desc.Width; ++x) {
      const int32_t px = desc.Left + x;
      if (px < 0 || px >= width) continue;
      const int index = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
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
