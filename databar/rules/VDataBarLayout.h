#pragma once
// Where the data bar puts its controls, and what its two splitters do. The tab control fills the
// bar; the expression box sits 8 pixels above the bottom and the value box directly above it;
// the trees and the value list share what remains below the tab row, split by a ratio of that
// height that the user drags between 0.15 and 0.85. The bar's right edge is dragged too, to a
// width of at least 24 pixels and at most the frame's client width.

#include <cstdint>

#include "platform/base/Geometry.h"

class VDataBarLayout {
 public:
  static constexpr int32_t kMargin = 8;
  static constexpr int32_t kSplitterSize = 8;
  static constexpr int32_t kMinBarWidth = 24;
  static constexpr float kInitialRatio = 0.47f;
  static constexpr float kMinRatio = 0.15f;
  static constexpr float kMaxRatio = 0.85f;

  struct Input {
    plat::Rect client;             // the bar's client area
    int32_t tab_row_bottom = 0;    // bottom of the tab items' row
    int32_t value_box_height = 0;  // the boxes keep their heights
    int32_t expression_box_height = 0;
    float ratio = kInitialRatio;
    bool has_tree = true;  // the current page shows a tree above the list
  };
  struct Result {
    plat::Rect expression_box;
    plat::Rect value_box;
    plat::Rect tree;
    plat::Rect list;
    int32_t split = 0;  // top of the band between tree and list
  };

  static Result Compute(const Input& input);

  // The cursor's places: the band along the right edge, and the band below the trees.
  static bool IsOnEdge(const plat::Rect& client, plat::Point point);
  static bool IsOnSplit(const Result& layout, plat::Point point);

  // The ratio for the split dragged to mouse_y, having been taken at press_y; the previous ratio
  // when the bar has no height below its tabs.
  static float RatioFromDrag(float previous, int32_t mouse_y, int32_t press_y, int32_t split,
                             int32_t tab_row_bottom, int32_t client_bottom);
  // The bar's width for the edge dragged by `movement` pixels.
  static int32_t WidthFromDrag(int32_t client_width, int32_t movement, int32_t frame_width);
};
