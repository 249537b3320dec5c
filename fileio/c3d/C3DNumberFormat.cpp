#include "fileio/c3d/C3DNumberFormat.h"

#include <cstring>

namespace c3d {
namespace {
int32_t g_file_processor = 0;
}  // namespace

int32_t GetFileProcessor() { return g_file_processor; }
void SetFileProcessor(int32_t processor) { g_file_processor = processor; }

}  // namespace c3d

namespace {

// How the four bytes of a float move between two processor types: output byte place[i] receives
// input byte i; then the byte holding the sign and the high exponent bits of the target format is
// adjusted by one, which moves the exponent by two (the factor 4 between VAX and IEEE scales).
struct FloatLayoutChange {
  uint8_t place[4];
  int adjusted_byte;  // -1: none
  int adjustment;
};

const FloatLayoutChange* layout_change(int32_t from, int32_t to) {
  static constexpr FloatLayoutChange kIntelToDec{{2, 3, 0, 1}, 1, +1};
  static constexpr FloatLayoutChange kIntelToMips{{3, 2, 1, 0}, -1, 0};
  static constexpr FloatLayoutChange kDecToIntel{{2, 3, 0, 1}, 3, -1};
  static constexpr FloatLayoutChange kDecToMips{{1, 0, 3, 2}, 0, -1};
  static constexpr FloatLayoutChange kMipsToIntel{{3, 2, 1, 0}, -1, 0};
  static constexpr FloatLayoutChange kMipsToDec{{1, 0, 3, 2}, 1, +1};
  if (from == 1 && to == 2) return &kIntelToDec;
  if (from == 1 && to == 3) return &kIntelToMips;
  if (from == 2 && to == 1) return &kDecToIntel;
  if (from == 2 && to == 3) return &kDecToMips;
  if (from == 3 && to == 1) return &kMipsToIntel;
  if (from == 3 && to == 2) return &kMipsToDec;
  return nullptr;
}

// DEC to Intel for a whole run: the two 16-bit halves change places and the exponent drops by
// two, with the same rule for numbers too small for Intel's form as the general path below.
void DecToIntel(uint8_t* bytes, size_t count) {
  for (size_t n = 0; n < count; ++n, bytes += 4) {
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    value = value << 16 | value >> 16;
    if (value != 0) {
      value = (value & 0x7F000000u) == 0 ? value & 0x80000000u : value - 0x01000000u;
    }
    std::memcpy(bytes, &value, 4);
  }
}

void MipsToIntel(uint8_t* bytes, size_t count) {
  for (size_t n = 0; n < count; ++n, bytes += 4) {
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    value = __builtin_bswap32(value);
    std::memcpy(bytes, &value, 4);
  }
}

}  // namespace

void ConvertProcessorFloats(int32_t from, int32_t to, void* data, size_t count) {
  // Files are read into this system's type: those two run as plain word operations.
  if (data != nullptr && to == c3d::kProcessorIntel) {
    if (from == c3d::kProcessorDec) return DecToIntel(static_cast<uint8_t*>(data), count);
    if (from == c3d::kProcessorMips) return MipsToIntel(static_cast<uint8_t*>(data), count);
  }
  const FloatLayoutChange* change = layout_change(from, to);
  if (change == nullptr || data == nullptr) return;
  auto* bytes = static_cast<uint8_t*>(data);
  for (size_t n = 0; n < count; ++n, bytes += 4) {
    uint8_t out[4];
    for (int i = 0; i < 4; ++i) out[change->place[i]] = bytes[i];
    if ((out[0] | out[1] | out[2] | out[3]) != 0 && change->adjusted_byte >= 0) {
      uint8_t& high = out[change->adjusted_byte];
      // The adjusted byte holds the sign and the seven high exponent bits. Lowering an exponent
      // whose high bits are all 0 would borrow into the sign; such a number lies below the
      // smallest the target can hold in that form, so it becomes a signed zero instead.
      if (change->adjustment < 0 && (high & 0x7F) == 0) {
        const uint8_t sign = high & 0x80;
        out[0] = out[1] = out[2] = out[3] = 0;
        out[change->adjusted_byte] = sign;
      } else {
        high = static_cast<uint8_t>(high + change->adjustment);
      }
    }
    std::memcpy(bytes, out, 4);
  }
}

void SwapBytes16(void* data, size_t count) {
  if (data == nullptr) return;
  auto* bytes = static_cast<uint8_t*>(data);
  for (size_t n = 0; n < count; ++n, bytes += 2) {
    const uint8_t low = bytes[0];
    bytes[0] = bytes[1];
    bytes[1] = low;
  }
}

void FloatsFromFileProcessor(void* data, size_t count) {
  ConvertProcessorFloats(c3d::GetFileProcessor(), c3d::kProcessorIntel, data, count);
}
