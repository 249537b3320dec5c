#include <gtest/gtest.h>

#include "platform/gfx/RasterOp.h"

namespace plat::gfx {
namespace {

TEST(RasterOp, BinaryOperationsFollowTheirTruthTables) {
  // Code c combines pen bit P and destination bit D as bit (P<<1 | D) of c - 1.
  for (int32_t code = 1; code <= 16; ++code) {
    for (uint32_t p : {0u, 1u}) {
      for (uint32_t d : {0u, 1u}) {
        uint32_t want = ((code - 1) >> (p << 1 | d)) & 1;
        uint32_t got = apply_rop2(static_cast<Rop2>(code), p ? ~0u : 0u, d ? ~0u : 0u) & 1;
        EXPECT_EQ(got, want) << "code " << code << " P " << p << " D " << d;
      }
    }
  }
}

TEST(RasterOp, NamedTernaryCodesComputeTheirFormulas) {
  const uint32_t p = 0x00F0F0F0, s = 0x00CCCCCC, d = 0x00AAAAAA;
  struct Case {
    uint32_t code;
    uint32_t want;
  } cases[] = {
      {rop::SrcCopy, s},
      {rop::SrcPaint, s | d},
      {rop::SrcAnd, s & d},
      {rop::SrcInvert, s ^ d},
      {rop::SrcErase, s & ~d},
      {rop::NotSrcCopy, ~s},
      {rop::NotSrcErase, ~(s | d)},
      {rop::MergeCopy, p & s},
      {rop::MergePaint, ~s | d},
      {rop::PatCopy, p},
      {rop::PatPaint, p | ~s | d},
      {rop::PatInvert, p ^ d},
      {rop::DstInvert, ~d},
      {rop::Blackness, 0u},
      {rop::Whiteness, ~0u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply_rop3(rop3_index(c.code), p, s, d) & 0xFFFFFF, c.want & 0xFFFFFF)
        << std::hex << c.code;
  }
}

TEST(RasterOp, EveryTernaryIndexIsItsOwnTruthTable) {
  // The three operands 0xF0, 0xCC, 0xAA put every input combination in one byte, so the
  // result byte must be the index itself.
  for (int index = 0; index < 256; ++index) {
    EXPECT_EQ(apply_rop3(static_cast<uint8_t>(index), 0xF0, 0xCC, 0xAA) & 0xFF,
              static_cast<uint32_t>(index));
  }
  EXPECT_TRUE(rop3_uses_source(rop3_index(rop::SrcAnd)));
  EXPECT_FALSE(rop3_uses_source(rop3_index(rop::PatInvert)));
  EXPECT_TRUE(rop3_uses_pattern(rop3_index(rop::PatInvert)));
  EXPECT_FALSE(rop3_uses_pattern(rop3_index(rop::DstInvert)));
}

}  // namespace
}  // namespace plat::gfx
