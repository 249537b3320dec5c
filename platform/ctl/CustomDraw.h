#pragma once
// Custom draw: a control that paints itself asks its parent (kNotify, code nm::kCustomDraw) at
// each stage of painting, so the parent can change colours, draw parts itself or skip the
// control's own drawing. The answer to the pre-paint stage says which later stages to ask about.

#include <cstdint>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/ctl/OwnerDraw.h"

namespace plat::ctl {

// Notification codes common to the controls.
namespace nm {
constexpr uint32_t kClick = static_cast<uint32_t>(-2);
constexpr uint32_t kDblClk = static_cast<uint32_t>(-3);
constexpr uint32_t kReturn = static_cast<uint32_t>(-4);
constexpr uint32_t kRClick = static_cast<uint32_t>(-5);
constexpr uint32_t kSetFocus = static_cast<uint32_t>(-7);
constexpr uint32_t kKillFocus = static_cast<uint32_t>(-8);
constexpr uint32_t kCustomDraw = static_cast<uint32_t>(-12);
}  // namespace nm

// Stages.
namespace cdds {
constexpr uint32_t kPrePaint = 0x00001;
constexpr uint32_t kPostPaint = 0x00002;
constexpr uint32_t kPreErase = 0x00003;
constexpr uint32_t kPostErase = 0x00004;
constexpr uint32_t kItem = 0x10000;
constexpr uint32_t kItemPrePaint = kItem | kPrePaint;
constexpr uint32_t kItemPostPaint = kItem | kPostPaint;
constexpr uint32_t kSubItem = 0x20000;
}  // namespace cdds
// Answers.
namespace cdrf {
constexpr int32_t kDoDefault = 0x00;
constexpr int32_t kNewFont = 0x02;
constexpr int32_t kSkipDefault = 0x04;
constexpr int32_t kNotifyPostPaint = 0x10;
constexpr int32_t kNotifyItemDraw = 0x20;
constexpr int32_t kNotifySubItemDraw = 0x20;
constexpr int32_t kNotifyPostErase = 0x40;
}  // namespace cdrf
// Item states in a custom draw request.
namespace cdis {
constexpr uint32_t kSelected = 0x0001;
constexpr uint32_t kGrayed = 0x0002;
constexpr uint32_t kDisabled = 0x0004;
constexpr uint32_t kChecked = 0x0008;
constexpr uint32_t kFocus = 0x0010;
constexpr uint32_t kHot = 0x0040;
}  // namespace cdis

struct CustomDrawRequest {
  NotifyHeader header;
  uint32_t draw_stage = 0;
  gfx::DeviceContext* dc = nullptr;
  Rect rect;
  uintptr_t item_spec = 0;  // the item (a tree item handle, a list row)
  uint32_t item_state = 0;
  intptr_t item_param = 0;
  // List and tree views: the colours the item is drawn with, which the parent may change.
  Color text_color = 0;
  Color text_background = 0;
  int32_t sub_item = 0;  // list views: the column
  int32_t level = 0;     // tree views: the item's depth
};

}  // namespace plat::ctl
