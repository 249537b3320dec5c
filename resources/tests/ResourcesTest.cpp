/*
 * Checks that files built into the program come out of the resource layer byte for byte. Generated
 * samples are read first directly, then through a module made current for one scope; after that
 * the installed program module is read through its cursors. A scoped module stands in only until
 * its scope ends, so the cursor test expects the program module to be current again.
 */
#include <gtest/gtest.h>

#include "platform/res/ResourceModule.h"
#include "resources/EmbeddedFiles.h"
#include "resources/ProgramResources.h"
#include "resources/control/ControlResources.h"

namespace resources {
std::span<const plat::res::EmbeddedFile> sample_files();  // generated for these tests
}

namespace resources {
namespace {

TEST(EmbeddedFiles, TheBuildStepKeepsEveryByteOfTheFile) {
  const auto files = sample_files();
  ASSERT_EQ(files.size(), 2u);
  const plat::res::EmbeddedFile& bitmap = files[0];
  EXPECT_EQ(bitmap.type, plat::res::ResourceType::kBitmap);
  EXPECT_EQ(bitmap.id, 130u);
  EXPECT_STREQ(bitmap.name, "Sample Bitmap");
  ASSERT_EQ(bitmap.size, 512u);
  // The sample counts up from 0 to 255 and back down, so bytes 255 and 256 both hold 255 and byte
  // 511 holds 0.
  for (size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(bitmap.data[i], i) << "byte " << i;
    ASSERT_EQ(bitmap.data[511 - i], i) << "byte " << 511 - i;
  }
  EXPECT_EQ(files[1].type, plat::res::ResourceType::kData);
  EXPECT_EQ(files[1].size, 0u) << "an empty file stays empty";

  plat::res::ResourceModule module("embedded");
  module.add_files(files);
  // load_bitmap takes no module argument, so the sample module must be the current one before the
  // call.
  plat::res::ScopedResourceModule scope(module);
  EXPECT_EQ(plat::res::load_bitmap(130).size(), 512u);
  EXPECT_EQ(module.find_file(plat::res::ResourceType::kData, "empty")->id, 7u);
}

TEST(ProgramResources, InstallingTwiceAddsNothingTwice) {
  install_program_resources();  // the test main already did once
  // The views' cursors, each a 32 by 32 cursor file with its hot spot at the top left.
  for (uint32_t id : {164u, 165u, 196u, 242u, 1099u}) {
    const std::span<const uint8_t> cursor = plat::res::load_cursor(id);
    ASSERT_EQ(cursor.size(), 326u) << "cursor " << id;
    EXPECT_EQ(cursor[2], 2) << "a cursor file, not an icon: cursor " << id;
    EXPECT_EQ(cursor[6], 32) << "cursor " << id;
    // Bytes 10 to 13 hold the hot spot's x and y; their OR is 0 only when all four are 0.
    EXPECT_EQ(cursor[10] | cursor[11] | cursor[12] | cursor[13], 0) << "cursor " << id;
  }
  EXPECT_EQ(&plat::res::current_module(), &plat::res::program_module());
}

TEST(ControlResources, TheControlHasItsOwnModule) {
  plat::res::ResourceModule& control = control_module();
  EXPECT_EQ(&control, &control_module());
  EXPECT_EQ(control.name(), "control");
  EXPECT_NE(&control, &plat::res::program_module());
  plat::res::ScopedResourceModule scope(control);
  EXPECT_EQ(&plat::res::current_module(), &control);
}

}  // namespace
}  // namespace resources
