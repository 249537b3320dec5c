/*
 * Pins the fixed answers a program gets about its display: capabilities, system colours and stock
 * objects. The capability table is put both to the free function and to a bitmap's context, which
 * must agree. System colours are set through a free function and outlast a test, so the fixture
 * restores them.
 */
#include <gtest/gtest.h>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StockObjects.h"
#include "platform/gfx/SystemColors.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

class ScreenTest : public testkit::Fixture {
 protected:
  // Without the reset, the Menu colour changed below would carry over into later tests of the same
  // process.
  void TearDown() override {
    reset_system_colors();
    Fixture::TearDown();
  }
};

TEST_F(ScreenTest, VirtualScreenCapabilities) {
  // The sizes in millimetres follow from 96 pixels an inch: 1920 / 96 * 25.4 = 508, and 1080 / 96
  // * 25.4 = 285.75, rounded to 286.
  struct Case {
    int32_t index;
    int32_t want;
  } cases[] = {
      {device_cap::HorzRes, 1920},
      {device_cap::VertRes, 1080},
      {device_cap::LogPixelsX, 96},
      {device_cap::LogPixelsY, 96},
      {device_cap::BitsPixel, 32},
      {device_cap::Planes, 1},
      {device_cap::HorzSize, 508},
      {device_cap::VertSize, 286},
      {device_cap::Technology, 1},
      {device_cap::NumColors, -1},
      {999, 0},
  };
  DeviceContext dc(Bitmap::create({4, 4}));
  for (const auto& c : cases) {
    EXPECT_EQ(screen_device_caps(c.index), c.want) << c.index;
    EXPECT_EQ(dc.device_caps(c.index), c.want) << c.index;
  }
  auto recorder = DeviceContext::for_metafile();
  EXPECT_EQ(recorder->device_caps(device_cap::LogPixelsY), 96);
  EXPECT_EQ(pixels_to_hmm(96), 2540);
}

TEST_F(ScreenTest, SystemColoursByIndex) {
  EXPECT_EQ(system_color(sys_color::Window), rgb(255, 255, 255));
  EXPECT_EQ(system_color(sys_color::WindowText), rgb(0, 0, 0));
  EXPECT_EQ(system_color(sys_color::BtnFace), rgb(212, 208, 200));
  EXPECT_EQ(system_color(sys_color::Light3d), rgb(212, 208, 200));
  EXPECT_EQ(system_color(sys_color::DkShadow3d), rgb(64, 64, 64));
  EXPECT_EQ(system_color(sys_color::Highlight), rgb(10, 36, 106));
  // An index outside the table reads as 0, which cannot be told from a real black such as
  // WindowText.
  EXPECT_EQ(system_color(-1), 0u);
  EXPECT_EQ(system_color(sys_color::Count), 0u);
  EXPECT_TRUE(set_system_color(sys_color::Menu, 0x123456));
  EXPECT_EQ(system_color_brush(sys_color::Menu), Brush::solid(0x123456));
  EXPECT_FALSE(set_system_color(31, 0));
}

TEST_F(ScreenTest, StockObjectsByNumber) {
  EXPECT_EQ(stock_brush(stock::WhiteBrush), Brush::solid(0xFFFFFF));
  EXPECT_EQ(stock_brush(stock::LtGrayBrush), Brush::solid(rgb(192, 192, 192)));
  EXPECT_TRUE(stock_brush(stock::NullBrush)->is_null());
  EXPECT_EQ(stock_pen(stock::BlackPen)->color, 0u);
  EXPECT_TRUE(stock_pen(stock::NullPen)->is_null());
  // Pens, brushes and fonts share one numbering, so asking for the wrong kind gives an empty
  // optional rather than some other object.
  EXPECT_FALSE(stock_pen(stock::WhiteBrush).has_value());
  EXPECT_FALSE(stock_brush(stock::BlackPen).has_value());
  EXPECT_TRUE(stock_font(stock::DefaultGuiFont).has_value());
  EXPECT_FALSE(stock_font(stock::NullPen).has_value());
  // A new context holds the defaults: black pen, white brush.
  DeviceContext dc(Bitmap::create({1, 1}));
  EXPECT_EQ(dc.pen().color, 0u);
  EXPECT_EQ(dc.brush(), Brush::solid(0xFFFFFF));
  EXPECT_EQ(dc.bk_mode(), BkMode::Opaque);
  EXPECT_EQ(dc.rop2(), Rop2::CopyPen);
}

}  // namespace
}  // namespace plat::gfx
