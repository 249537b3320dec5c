#include "platform/gfx/SystemColors.h"

#include <array>
#include <atomic>

namespace plat::gfx {

namespace {

constexpr std::array<Color, sys_color::Count> kClassic = {
    rgb(212, 208, 200),  // scroll bar
    rgb(58, 110, 165),   // background
    rgb(10, 36, 106),    // active caption
    rgb(128, 128, 128),  // inactive caption
    rgb(212, 208, 200),  // menu
    rgb(255, 255, 255),  // window
    rgb(0, 0, 0),        // window frame
    rgb(0, 0, 0),        // menu text
    rgb(0, 0, 0),        // window text
    rgb(255, 255, 255),  // caption text
    rgb(212, 208, 200),  // active border
    rgb(212, 208, 200),  // inactive border
    rgb(128, 128, 128),  // application workspace
    rgb(10, 36, 106),    // highlight
    rgb(255, 255, 255),  // highlight text
    rgb(212, 208, 200),  // button face
    rgb(128, 128, 128),  // button shadow
    rgb(128, 128, 128),  // grey text
    rgb(0, 0, 0),        // button text
    rgb(212, 208, 200),  // inactive caption text
    rgb(255, 255, 255),  // button highlight
    rgb(64, 64, 64),     // 3-D dark shadow
    rgb(212, 208, 200),  // 3-D light
    rgb(0, 0, 0),        // tooltip text
    rgb(255, 255, 225),  // tooltip background
    rgb(181, 181, 181),  // (unused entry)
    rgb(0, 0, 128),      // hot-tracked item
    rgb(166, 202, 240),  // active caption gradient
    rgb(192, 192, 192),  // inactive caption gradient
    rgb(10, 36, 106),    // menu highlight
    rgb(212, 208, 200),  // menu bar
};

struct Table {
  std::array<std::atomic<Color>, sys_color::Count> colors;
  Table() {
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = kClassic[i];
  }
};

std::array<std::atomic<Color>, sys_color::Count>& table() {
  static Table t;
  return t.colors;
}

}  // namespace

Color system_color(int32_t index) {
  if (index < 0 || index >= sys_color::Count) return 0;
  return table()[static_cast<size_t>(index)].load();
}

Brush system_color_brush(int32_t index) { return Brush::solid(system_color(index)); }

bool set_system_color(int32_t index, Color c) {
  if (index < 0 || index >= sys_color::Count) return false;
  table()[static_cast<size_t>(index)] = c & 0xFFFFFFu;
  return true;
}

void reset_system_colors() {
  for (size_t i = 0; i < kClassic.size(); ++i) table()[i] = kClassic[i];
}

}  // namespace plat::gfx
