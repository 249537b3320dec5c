/*
 * Checks the in-place conversion of 4-byte floats between processor types 1 (Intel), 2 (DEC) and 3
 * (MIPS), and the swapping of 16-bit words. Values travel as raw bytes, since a converted pattern
 * need not be a meaningful float on the host. Bytes and FromBytes copy between the two forms, and
 * the expected patterns assume a little-endian IEEE host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "fileio/c3d/C3DNumberFormat.h"

namespace {

std::string Bytes(float value) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &value, 4);
  return out;
}

float FromBytes(const std::string& bytes) {
  float value;
  std::memcpy(&value, bytes.data(), 4);
  return value;
}

TEST(C3DNumberFormat, DecFloatReadsAsIeee) {
  // IEEE 1.0 is 00 00 80 3F on Intel. DEC stores the high word first and its exponent byte is one
  // higher, so 3F becomes 40.
  unsigned char dec[4] = {0x80, 0x40, 0x00, 0x00};
  ConvertProcessorFloats(c3d::kProcessorDec, c3d::kProcessorIntel, dec, 1);
  float value;
  std::memcpy(&value, dec, 4);
  EXPECT_EQ(value, 1.0f);
}

TEST(C3DNumberFormat, MipsFloatIsByteReversed) {
  std::string bytes = Bytes(1.0f);
  ConvertProcessorFloats(c3d::kProcessorIntel, c3d::kProcessorMips, bytes.data(), 1);
  // The explicit length keeps the two trailing zero bytes, which a plain C string would drop.
  EXPECT_EQ(bytes, std::string("\x3F\x80\x00\x00", 4));
}

TEST(C3DNumberFormat, EveryDirectionKeepsTheValueAndKeepsZero) {
  const float values[] = {1.0f, -2.5f, 0.08333f, 1234.5f, -1e-3f, 3.0e30f, 0.0f};
  for (int32_t from = 1; from <= 3; ++from) {
    for (int32_t to = 1; to <= 3; ++to) {
      for (float value : values) {
        // The value as `from` stores it, converted to `to`, read back in this system's form.
        std::string bytes = Bytes(value);
        ConvertProcessorFloats(1, from, bytes.data(), 1);
        ConvertProcessorFloats(from, to, bytes.data(), 1);
        // Zero must stay four zero bytes, because adjusting its exponent for DEC would turn it
        // into another number.
        if (value == 0.0f) {
          EXPECT_EQ(bytes, std::string(4, '\0')) << from << "->" << to;
        }
        ConvertProcessorFloats(to, 1, bytes.data(), 1);
        // Exact equality holds because a conversion moves bytes and shifts the exponent but leaves
        // the mantissa bits alone.
        EXPECT_EQ(FromBytes(bytes), value) << from << "->" << to;
      }
    }
  }
}

TEST(C3DNumberFormat, DecAndMipsAgreeThroughIntel) {
  // 2.5 written on DEC, read as MIPS directly and through Intel, gives the same bytes.
  std::string dec = Bytes(2.5f);
  ConvertProcessorFloats(1, 2, dec.data(), 1);
  std::string direct = dec;
  ConvertProcessorFloats(2, 3, direct.data(), 1);
  std::string through = dec;
  ConvertProcessorFloats(2, 1, through.data(), 1);
  ConvertProcessorFloats(1, 3, through.data(), 1);
  EXPECT_EQ(direct, through);
}

TEST(C3DNumberFormat, DecNumberBelowIeeeRangeBecomesZeroNotANegativeNumber) {
  // The smallest DEC exponent: lowering it would borrow into the sign bit.
  unsigned char dec[4] = {0x80, 0x00, 0x34, 0x12};
  ConvertProcessorFloats(c3d::kProcessorDec, c3d::kProcessorIntel, dec, 1);
  float value;
  std::memcpy(&value, dec, 4);
  EXPECT_EQ(value, 0.0f);
  // Negative zero equals 0.0f, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(value));
}

TEST(C3DNumberFormat, UnknownProcessorTypesConvertNothing) {
  std::string bytes = Bytes(1.5f);
  ConvertProcessorFloats(0, 1, bytes.data(), 1);
  ConvertProcessorFloats(1, 7, bytes.data(), 1);
  EXPECT_EQ(FromBytes(bytes), 1.5f);
  // FloatsFromFileProcessor takes no processor type; it uses the one set here.
  c3d::SetFileProcessor(0);
  FloatsFromFileProcessor(bytes.data(), 1);
  EXPECT_EQ(FromBytes(bytes), 1.5f);
}

TEST(C3DNumberFormat, SwapBytes16ExchangesEachWord) {
  unsigned char words[4] = {0x12, 0x34, 0x56, 0x78};
  // The count is in 16-bit words, so 2 covers all four bytes.
  SwapBytes16(words, 2);
  EXPECT_EQ(words[0], 0x34);
  EXPECT_EQ(words[1], 0x12);
  EXPECT_EQ(words[2], 0x78);
  EXPECT_EQ(words[3], 0x56);
}

}  // namespace
