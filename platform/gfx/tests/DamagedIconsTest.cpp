// Damaged icon and cursor files, read as the programs read them (load_icon on the program's icon
// file): each loads, or fails with a reason, within a bounded memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/ImageFile.h"
#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"

namespace plat::gfx {
namespace {

class DamagedIconsTest : public testkit::Fixture {};

void put16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST_F(DamagedIconsTest, DamagedCopiesOfTheProgramsIconsAndCursors) {
  for (const char* good_file :
       {"../resources/icons/128-korvath.ico", "../resources/cursors/131-pick.cur",
        "../resources/cursors/195-rotate.cur"}) {
    const std::string good = testkit::read_test_data(good_file);
    ASSERT_FALSE(good.empty());
    const std::string path = home().file("ValdrinIcon.ico");
    home().write_file("ValdrinIcon.ico", good);
    ASSERT_TRUE(load_icon(path).is_valid()) << good_file;
    for (const auto& copy : testkit::damaged_copies(good)) {
      SCOPED_TRACE(std::string(good_file) + ", " + copy.name);
      home().write_file("ValdrinIcon.ico", copy.bytes);
      testing::LargestAllocation largest;
      ImageError error = ImageError::None;
      const Icon icon = load_icon(path, {16, 16}, &error);
      // A file that gives no icon says why.
      if (icon.is_valid()) {
        EXPECT_EQ(icon.mask->size(), icon.size());
      } else {
        EXPECT_NE(error, ImageError::None);
      }
      if (testing::LargestAllocation::available()) {
        EXPECT_LT(largest.bytes(), size_t{64} << 20);
      }
    }
  }
}

TEST_F(DamagedIconsTest, AFileWithoutImagesIsNoIcon) {
  // The header of an icon file and of a cursor file, counting no image.
  for (const uint16_t type : {1, 2}) {
    std::string bytes(6, '\0');
    put16(bytes, 2, type);
    ImageError error = ImageError::None;
    EXPECT_TRUE(decode_icons({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &error)
                    .empty());
    EXPECT_EQ(error, ImageError::NotAnImage) << type;
    const std::string path = home().write_file("ValdrinIcon.ico", bytes);
    EXPECT_FALSE(load_icon(path, {16, 16}, &error).is_valid());
    EXPECT_EQ(error, ImageError::NotAnImage) << type;
  }
}

TEST_F(DamagedIconsTest, EntriesSharingOneLargeImageAreRefused) {
  // A small file whose many entries all name the same well-compressed picture of 1024 by 1024:
  // each would be a picture of its own, more than a picture may hold together.
  const auto picture = Bitmap::create_filled({1024, 1024}, 0x336699);
  const std::vector<uint8_t> png = encode_png(*picture);
  ASSERT_FALSE(png.empty());
  for (const uint16_t entries : {uint16_t{2}, uint16_t{257}}) {
    std::string bytes(6 + 16 * size_t{entries}, '\0');
    put16(bytes, 2, 1);
    put16(bytes, 4, entries);
    for (size_t i = 0; i < entries; ++i) {
      put32(bytes, 6 + 16 * i + 8, static_cast<uint32_t>(png.size()));
      put32(bytes, 6 + 16 * i + 12, static_cast<uint32_t>(bytes.size()));
    }
    bytes.append(png.begin(), png.end());
    ImageError error = ImageError::None;
    const auto icons =
        decode_icons({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &error);
    if (entries == 2) {
      EXPECT_EQ(icons.size(), 2u);
      EXPECT_EQ(error, ImageError::None);
    } else {
      EXPECT_TRUE(icons.empty());
      EXPECT_EQ(error, ImageError::TooLarge);
    }
  }
}

}  // namespace
}  // namespace plat::gfx
