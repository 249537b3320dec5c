#pragma once
// Pictures read from and written to files: Windows bitmaps (.bmp), icons (.ico), cursors (.cur),
// PNG, and (read only) JPEG and GIF. Readers check every size and offset against the bytes they
// were given and fail with a reason instead of reading past them. Writers replace a file only once
// the new one is whole.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"

namespace plat::gfx {

enum class ImageError {
  None,
  CannotRead,   // the file could not be opened or read
  CannotWrite,  // the file could not be written
  NotAnImage,   // the bytes are not of the expected format
  Truncated,    // the bytes end before the picture does
  Unsupported,  // a valid but unsupported variant (compression, depth)
  TooLarge,     // dimensions beyond what a picture may have
};

// Whole files.
std::vector<uint8_t> read_file_bytes(const std::string& path, ImageError* error = nullptr);

// A bitmap file: 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, run-length encoded (8 and 4
// bits) or with bit-field masks; bottom-up or top-down. A two-colour black-and-white picture
// loads as a monochrome bitmap. Null on failure.
std::shared_ptr<Bitmap> decode_bmp(std::span<const uint8_t> file, ImageError* error = nullptr);
std::shared_ptr<Bitmap> load_bmp(const std::string& path, ImageError* error = nullptr);
// A 24-bit bitmap file of the picture (a monochrome one as 1 bit per pixel).
std::vector<uint8_t> encode_bmp(const Bitmap& bitmap);

// Every image of an icon or cursor file, in file order. Empty on failure.
std::vector<Icon> decode_icons(std::span<const uint8_t> file, ImageError* error = nullptr);
// The image of an icon or cursor file whose size is nearest the wanted one (the largest that is
// not larger, else the smallest); an invalid icon on failure.
Icon load_icon(const std::string& path, Size wanted = {32, 32}, ImageError* error = nullptr);

// PNG pictures. A decoded picture with transparency keeps its alpha (has_alpha()).
std::shared_ptr<Bitmap> decode_png(std::span<const uint8_t> file, ImageError* error = nullptr);
std::shared_ptr<Bitmap> load_png(const std::string& path, ImageError* error = nullptr);
std::vector<uint8_t> encode_png(const Bitmap& bitmap);
bool write_png(const Bitmap& bitmap, const std::string& path, ImageError* error = nullptr);

// JPEG pictures (baseline and progressive, grey or colour; CMYK is refused as Unsupported).
std::shared_ptr<Bitmap> decode_jpeg(std::span<const uint8_t> file, ImageError* error = nullptr);
// GIF pictures: the first image of the file, placed on the logical screen; pixels that its
// transparent index marks (and the screen outside the image) keep alpha 0 (has_alpha()).
std::shared_ptr<Bitmap> decode_gif(std::span<const uint8_t> file, ImageError* error = nullptr);

// The picture formats that decode_picture() knows, found from the file's first bytes.
enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif };
PictureFormat sniff_picture(std::span<const uint8_t> file);
// Any picture of the formats above, chosen by its content, never by a file name.
std::shared_ptr<Bitmap> decode_picture(std::span<const uint8_t> file, ImageError* error = nullptr);
std::shared_ptr<Bitmap> load_picture(const std::string& path, ImageError* error = nullptr);

}  // namespace plat::gfx
