#pragma once
// Raster operations: how a pen or brush colour (P), a source pixel (S) and the destination pixel
// (D) combine, bit by bit. The binary operations (pens and the brushes of filled figures) keep the
// system's numbers 1..16; the ternary ones (blits) are 32-bit codes whose bits 16..23 are the
// truth table: bit (P<<2 | S<<1 | D) of that byte is the result for those input bits.

#include <cstdint>

namespace plat::gfx {

enum class Rop2 : int32_t {
  Black = 1,         // 0
  NotMergePen = 2,   // ~(D | P)
  MaskNotPen = 3,    // D & ~P
  NotCopyPen = 4,    // ~P
  MaskPenNot = 5,    // P & ~D
  Not = 6,           // ~D
  XorPen = 7,        // D ^ P
  NotMaskPen = 8,    // ~(D & P)
  MaskPen = 9,       // D & P
  NotXorPen = 10,    // ~(D ^ P)
  Nop = 11,          // D
  MergeNotPen = 12,  // D | ~P
  CopyPen = 13,      // P
  MergePenNot = 14,  // P | ~D
  MergePen = 15,     // D | P
  White = 16,        // 1
};

// Combines pen and destination; only the low 24 bits are meaningful.
constexpr uint32_t apply_rop2(Rop2 op, uint32_t p, uint32_t d) {
  switch (op) {
    case Rop2::Black:
      return 0;
    case Rop2::NotMergePen:
      return ~(d | p);
    case Rop2::MaskNotPen:
      return d & ~p;
    case Rop2::NotCopyPen:
      return ~p;
    case Rop2::MaskPenNot:
      return p & ~d;
    case Rop2::Not:
      return ~d;
    case Rop2::XorPen:
      return d ^ p;
    case Rop2::NotMaskPen:
      return ~(d & p);
    case Rop2::MaskPen:
      return d & p;
    case Rop2::NotXorPen:
      return ~(d ^ p);
    case Rop2::Nop:
      return d;
    case Rop2::MergeNotPen:
      return d | ~p;
    case Rop2::CopyPen:
      return p;
    case Rop2::MergePenNot:
      return p | ~d;
    case Rop2::MergePen:
      return d | p;
    case Rop2::White:
      return 0xFFFFFFFFu;
  }
  return d;
}

constexpr bool is_valid_rop2(int32_t op) { return op >= 1 && op <= 16; }

// Ternary raster operation codes of the blits.
namespace rop {
constexpr uint32_t SrcCopy = 0x00CC0020u;      // S
constexpr uint32_t SrcPaint = 0x00EE0086u;     // S | D
constexpr uint32_t SrcAnd = 0x008800C6u;       // S & D
constexpr uint32_t SrcInvert = 0x00660046u;    // S ^ D
constexpr uint32_t SrcErase = 0x00440328u;     // S & ~D
constexpr uint32_t NotSrcCopy = 0x00330008u;   // ~S
constexpr uint32_t NotSrcErase = 0x001100A6u;  // ~(S | D)
constexpr uint32_t MergeCopy = 0x00C000CAu;    // P & S
constexpr uint32_t MergePaint = 0x00BB0226u;   // ~S | D
constexpr uint32_t PatCopy = 0x00F00021u;      // P
constexpr uint32_t PatPaint = 0x00FB0A09u;     // P | ~S | D
constexpr uint32_t PatInvert = 0x005A0049u;    // P ^ D
constexpr uint32_t DstInvert = 0x00550009u;    // ~D
constexpr uint32_t Blackness = 0x00000042u;    // 0
constexpr uint32_t Whiteness = 0x00FF0062u;    // 1
}  // namespace rop

// The truth-table byte of a ternary code.
constexpr uint8_t rop3_index(uint32_t code) { return static_cast<uint8_t>((code >> 16) & 0xFF); }
// Whether the operation reads the source or the pattern at all.
constexpr bool rop3_uses_source(uint8_t index) { return ((index >> 2) & 0x33) != (index & 0x33); }
constexpr bool rop3_uses_pattern(uint8_t index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

// Evaluates any of the 256 ternary operations, bitwise over the 32 bits.
constexpr uint32_t apply_rop3(uint8_t index, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (((index >> i) & 1) == 0) continue;
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out;
}

}  // namespace plat::gfx
