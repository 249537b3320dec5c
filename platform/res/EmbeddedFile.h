#pragma once
// Files compiled into a resource module: bitmaps, icons, cursors and raw data, each found by its
// type and id or by its name. The bytes are the file's own (a ".bmp", ".ico" or ".cur" file as it
// is on disk); the drawing layer decodes them. Tables of these are generated at build time by
// korvath_embed_files (resources/EmbedFiles.cmake).

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat::res {

// The resource type numbers the system's callers use.
enum class ResourceType : uint16_t {
  kCursor = 1,
  kBitmap = 2,
  kIcon = 3,
  kData = 10,
};

struct EmbeddedFile {
  ResourceType type = ResourceType::kData;
  uint32_t id = 0;
  const char* name = "";
  const unsigned char* data = nullptr;
  size_t size = 0;

  std::span<const uint8_t> bytes() const { return {data, size}; }
};

}  // namespace plat::res
