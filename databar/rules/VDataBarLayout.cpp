/*
 * Pure arithmetic for the bar's geometry, with no state kept between calls. The rectangles are
 * stacked from the bottom up, and the split comes from a ratio that the caller passes in. Hit
 * tests use half-open ranges, and drags give back a bounded ratio or width to pass in the next
 * time.
 */
#include "databar/rules/VDataBarLayout.h"

#include <algorithm>
#include <cmath>

VDataBarLayout::Result VDataBarLayout::Compute(const Input& input) {
  const plat::Rect& client = input.client;
  Result out;
  const int32_t left = client.left + kMargin;
  const int32_t right = client.right - kMargin;
  const int32_t expression_bottom = client.bottom - kMargin;
  out.expression_box = {left, expression_bottom - input.expression_box_height, right,
                        expression_bottom};
  out.value_box = {left, out.expression_box.top - input.value_box_height, right,
                   out.expression_box.top};

  const int32_t area_top = input.tab_row_bottom + kMargin;
  const int32_t area_bottom = out.value_box.top - kMargin;
  const float span = static_cast<float>(out.value_box.top - input.tab_row_bottom);
  // The 4 is half the splitter band, so the ratio marks the band's middle: tab row at 20, value
  // box at 522 and ratio 0.5 give 20 + 251 - 4 = 267.
  out.split = input.tab_row_bottom + static_cast<int32_t>(std::lround(input.ratio * span)) - 4;
  out.tree = {left, area_top, right, out.split};
  out.list = {left, input.has_tree ? out.split + kSplitterSize : area_top, right, area_bottom};
  return out;
}

bool VDataBarLayout::IsOnEdge(const plat::Rect& client, plat::Point point) {
  return point.x >= client.right - kSplitterSize && point.x < client.right &&
         point.y >= client.top && point.y < client.bottom;
}

bool VDataBarLayout::IsOnSplit(const Result& layout, plat::Point point) {
  return point.y >= layout.split && point.y < layout.split + kSplitterSize &&
         point.x >= layout.tree.left && point.x < layout.tree.right;
}

float VDataBarLayout::RatioFromDrag(float previous, int32_t mouse_y, int32_t press_y, int32_t split,
                                    int32_t tab_row_bottom, int32_t client_bottom) {
  const int32_t span = client_bottom - tab_row_bottom;
  if (span <= 0) return previous;
  // Keeps the grip's distance from the band's middle: split 100, pressed at 106, mouse at 72 and
  // tab row at 20 give 72 - 2 - 20 = 50.
  const int32_t top = mouse_y - (press_y - split - 4) - tab_row_bottom;
  const float ratio = static_cast<float>(top) / static_cast<float>(span);
  return std::clamp(ratio, kMinRatio, kMaxRatio);
}

int32_t VDataBarLayout::WidthFromDrag(int32_t client_width, int32_t movement, int32_t frame_width) {
  const int32_t width = std::min(client_width + movement, frame_width);
  // The minimum is applied last, so it wins over a frame narrower than 24 pixels.
  return std::max(width, kMinBarWidth);
}
