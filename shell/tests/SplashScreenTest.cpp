/*
 * Checks the splash window in both its forms, the start-up splash and the About box, against a
 * resource module that the fixture fills and installs for the length of a test. Each test adds
 * only what it needs: the version block supplies the texts, and the bitmap decides whether a
 * window is made at all. The start-up form lives as long as the shared pointer the test holds,
 * while the About box closes itself on a key or a loss of focus and is followed by its handle and
 * the count of open boxes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/StringTables.h"
#include "shell/VDlgSplashScreen.h"
#include "shell/tests/ControlsTestSupport.h"

namespace shell::test {
namespace {

// The splash picture is filled with this alone, so a dark pixel found after painting comes from
// something drawn over it.
constexpr plat::Color kWhite = 0xFFFFFF;

class SplashScreenTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    module_.add_strings(resources::shell_strings());
    scoped_ = std::make_unique<plat::res::ScopedResourceModule>(module_);
    bitmap_bytes_ = plat::gfx::encode_bmp(*plat::gfx::Bitmap::create_filled({420, 280}, kWhite));
    // The entry points into bitmap_bytes_ without copying it, so that vector must not change or go
    // while the module can hand out the file.
    files_[0] =
        plat::res::EmbeddedFile{plat::res::ResourceType::kBitmap, VDlgSplashScreen::kSplashBitmap,
                                "splash", bitmap_bytes_.data(), bitmap_bytes_.size()};
  }
  void TearDown() override {
    // Uninstalls the module while module_ still exists, and before the base fixture is torn down,
    // the reverse of SetUp.
    scoped_.reset();
    ControlsTest::TearDown();
  }
  void add_splash_bitmap() { module_.add_files(files_); }
  void set_version_block() {
    plat::res::VersionInfo block;
    block.product_version = {1, 2, 3, 0};
    block.strings = {{"FileDescription", "Movement report author"},
                     {"ProductName", "Korvath"},
                     {"CompanyName", "Valdrin Labs"},
                     {"LegalCopyright", "Copyright Valdrin Labs"},
                     {"FileVersion", ""}};
    module_.set_version(block);
  }

  plat::res::ResourceModule module_{"splash test"};
  std::unique_ptr<plat::res::ScopedResourceModule> scoped_;
  std::vector<uint8_t> bitmap_bytes_;
  plat::res::EmbeddedFile files_[1];
};

TEST_F(SplashScreenTest, VersionTextsComeFromTheVersionBlock) {
  set_version_block();
  // file_version starts with a text of its own because the block's "FileVersion" is empty: an
  // overwrite with the empty text would show.
  std::string description, product, company, legal, file_version = "kept", product_version;
  EXPECT_TRUE(
      GetModuleVersionInfo(description, product, company, legal, file_version, product_version));
  EXPECT_EQ(description, "Movement report author");
  EXPECT_EQ(product, "Korvath");
  EXPECT_EQ(company, "Valdrin Labs");
  EXPECT_EQ(legal, "Copyright Valdrin Labs");
  EXPECT_EQ(file_version, "kept");  // an empty text leaves the output as it was
  EXPECT_EQ(GetModuleProductName(), "Korvath");
  // A module whose block is not known leaves everything untouched.
  std::string untouched = "same";
  // One string serves as all six outputs, so a write to any of them would change it. The call
  // still returns true for the unknown module.
  EXPECT_TRUE(GetModuleVersionInfo(untouched, untouched, untouched, untouched, untouched, untouched,
                                   "libother.so"));
  EXPECT_EQ(untouched, "same");

  VDlgSplashScreen splash(false);
  // The block's product version is 1, 2, 3, 0: the first three numbers are shown and the fourth is
  // left out.
  EXPECT_EQ(splash.VersionLine(), "Version 1.2.3 Revision 65151");
  EXPECT_EQ(splash.ProductName(), "Korvath");
}

TEST_F(SplashScreenTest, StartUpSplashPaintsItsTextsAndIgnoresKeys) {
  set_version_block();
  add_splash_bitmap();
  std::shared_ptr<VDlgSplashScreen> splash = ShowSplashWindow();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(plat::ui::is_window(splash->handle()));
  EXPECT_EQ(plat::ui::client_rect(splash->handle()), (plat::Rect{0, 0, 420, 280}));

  // Painting goes into a bitmap of the window's own size, so the pixels can be read at client
  // coordinates.
  auto picture = plat::gfx::Bitmap::create({420, 280});
  plat::gfx::DeviceContext dc(picture);
  splash->PaintInto(dc);
  // Dark text lies in the product-name band and in the version band, none left of the text.
  auto dark_in = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = left; x < right; ++x) {
        // Tests the lowest colour byte alone: the white ground has 0xFF there and black text 0x00.
        // The right and bottom edges are not included, so neighbouring bands do not overlap.
        if ((picture->pixel(x, y) & 0xFF) < 0x80) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(dark_in(203, 32, 404, 51));
  EXPECT_TRUE(dark_in(203, 96, 404, 110));
  EXPECT_FALSE(dark_in(0, 0, 203, 280));
  EXPECT_FALSE(dark_in(203, 166, 404, 200));  // no attribution in the start-up form

  splash->send(plat::ui::msg::kKeyDown, plat::ui::vk::kReturn);
  EXPECT_TRUE(plat::ui::is_window(splash->handle()));
  // The handle is copied first, because the pointer is empty after the reset. The window going
  // with it shows that nothing else keeps the splash alive.
  const plat::Handle window = splash->handle();
  splash.reset();
  EXPECT_FALSE(plat::ui::is_window(window));
}

// The bitmap is deliberately not added. Both forms give null, and the failed About box is not
// counted as open.
TEST_F(SplashScreenTest, SplashWithoutBitmapIsNotMade) {
  EXPECT_EQ(ShowSplashWindow(), nullptr);
  EXPECT_EQ(ShowAboutWindow(), nullptr);
  EXPECT_EQ(OpenAboutWindowCount(), 0);
}

TEST_F(SplashScreenTest, AboutBoxHasItsButtonsAndClosesOnEscape) {
  set_version_block();
  add_splash_bitmap();
  VDlgSplashScreen* about = ShowAboutWindow();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(OpenAboutWindowCount(), 1);
  // Kept apart from the pointer, since after the box closes only the handle is used to ask about
  // it.
  const plat::Handle window = about->handle();
  const plat::Handle parser = plat::ui::child_by_id(window, VDlgSplashScreen::kParserAboutButton);
  const plat::Handle tessark = plat::ui::child_by_id(window, VDlgSplashScreen::kTessarkAboutButton);
  ASSERT_NE(parser, plat::kNullHandle);
  ASSERT_NE(tessark, plat::kNullHandle);
  EXPECT_EQ(plat::ui::window_text(parser), "Apache...");
  EXPECT_EQ(plat::ui::window_text(tessark), "Tessark...");
  // gap = (420 - 203 - 176) / 3 = 13; bottoms 80 above the window's bottom.
  EXPECT_EQ(plat::ui::window_rect_in_parent(parser), (plat::Rect{216, 176, 296, 200}));
  // 41 / 3 is cut to 13, so the first button runs from 203 + 13 = 216 to 296 and the second starts
  // 13 further on, at 309. The bottom is 280 - 80 = 200.
  EXPECT_EQ(plat::ui::window_rect_in_parent(tessark), (plat::Rect{309, 176, 389, 200}));

  // The focus moving to its own button keeps it open.
  about->send(plat::ui::msg::kKillFocus, static_cast<plat::ui::WParam>(parser));
  // The message names the window that receives the focus, here a child of the box, so this loss of
  // focus does not count as leaving.
  EXPECT_TRUE(plat::ui::is_window(window));
  EXPECT_EQ(OpenAboutWindowCount(), 1);

  about->send(plat::ui::msg::kKeyDown, plat::ui::vk::kEscape);
  EXPECT_FALSE(plat::ui::is_window(window));
  EXPECT_EQ(OpenAboutWindowCount(), 0);
}

// No version block is set, so closing is checked without the texts it supplies.
TEST_F(SplashScreenTest, AboutBoxClosesWhenTheFocusLeaves) {
  add_splash_bitmap();
  VDlgSplashScreen* about = ShowAboutWindow();
  ASSERT_NE(about, nullptr);
  const plat::Handle window = about->handle();
  // The focus goes to the parent window, which is not one of the box's buttons, and that closes
  // it.
  about->send(plat::ui::msg::kKillFocus, static_cast<plat::ui::WParam>(parent_->handle()));
  EXPECT_FALSE(plat::ui::is_window(window));
  EXPECT_EQ(OpenAboutWindowCount(), 0);
}

}  // namespace
}  // namespace shell::test
