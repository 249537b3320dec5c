#pragma once
// The header control ("SysHeader32"): a row of column captions over a report. Items have text,
// a width, a format (alignment, sort arrow), item data and an image. With kButtons a click on an
// item tells the parent kItemClick; dragging the divider at an item's right edge resizes it
// (kBeginTrack, which may refuse, kTrack while it moves, kEndTrack, then kItemChanging, which
// may refuse, and kItemChanged); a double click on a divider tells kDividerDblClick. Hit tests
// say whether a point is on an item or on a divider.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ctl/Control.h"
#include "platform/ctl/OwnerDraw.h"

namespace plat::gfx {
class ImageList;
}

namespace plat::ctl {

namespace hdm {
constexpr uint32_t kGetItemCount = 0x1200;
constexpr uint32_t kInsertItem = 0x1201;  // wparam: index, lparam: const HeaderItem*
constexpr uint32_t kDeleteItem = 0x1202;
constexpr uint32_t kGetItem = 0x1203;  // wparam: index, lparam: HeaderItem*
constexpr uint32_t kSetItem = 0x1204;
constexpr uint32_t kLayout = 0x1205;       // lparam: HeaderLayout*
constexpr uint32_t kHitTest = 0x1206;      // lparam: HeaderHitTest*
constexpr uint32_t kGetItemRect = 0x1207;  // wparam: index, lparam: Rect*
constexpr uint32_t kSetImageList = 0x1208;
constexpr uint32_t kGetImageList = 0x1209;
}  // namespace hdm
namespace hdn {
constexpr uint32_t kItemChanging = static_cast<uint32_t>(-300);
constexpr uint32_t kItemChanged = static_cast<uint32_t>(-301);
constexpr uint32_t kItemClick = static_cast<uint32_t>(-302);
constexpr uint32_t kItemDblClick = static_cast<uint32_t>(-303);
constexpr uint32_t kDividerDblClick = static_cast<uint32_t>(-305);
constexpr uint32_t kBeginTrack = static_cast<uint32_t>(-306);
constexpr uint32_t kEndTrack = static_cast<uint32_t>(-307);
constexpr uint32_t kTrack = static_cast<uint32_t>(-308);
}  // namespace hdn
namespace hds {
constexpr uint32_t kButtons = 0x0002;
constexpr uint32_t kHidden = 0x0008;
}  // namespace hds
namespace hdi {
constexpr uint32_t kWidth = 0x0001;
constexpr uint32_t kText = 0x0002;
constexpr uint32_t kFormat = 0x0004;
constexpr uint32_t kParam = 0x0008;
constexpr uint32_t kImage = 0x0020;
}  // namespace hdi
namespace hdf {
constexpr int32_t kLeft = 0x0000;
constexpr int32_t kRight = 0x0001;
constexpr int32_t kCenter = 0x0002;
constexpr int32_t kJustifyMask = 0x0003;
constexpr int32_t kSortDown = 0x0200;
constexpr int32_t kSortUp = 0x0400;
constexpr int32_t kImage = 0x0800;
constexpr int32_t kString = 0x4000;
}  // namespace hdf
namespace hht {
constexpr uint32_t kNowhere = 0x0001;
constexpr uint32_t kOnHeader = 0x0002;
constexpr uint32_t kOnDivider = 0x0004;
constexpr uint32_t kAbove = 0x0100;
constexpr uint32_t kBelow = 0x0200;
constexpr uint32_t kToRight = 0x0400;
constexpr uint32_t kToLeft = 0x0800;
}  // namespace hht

struct HeaderItem {
  uint32_t mask = 0;
  int32_t width = 0;
  char* text = nullptr;  // kGetItem copies into it, up to text_max bytes with the terminator
  int32_t text_max = 0;
  int32_t format = hdf::kLeft | hdf::kString;
  intptr_t param = 0;
  int32_t image = 0;
};

struct HeaderHitTest {
  Point pt;
  uint32_t flags = 0;
  int32_t item = -1;
};

// Where a header wants to be within a rectangle: kLayout takes its height off the top.
struct HeaderLayout {
  Rect* rect = nullptr;
  Rect* place = nullptr;  // the header's rectangle
};

// What the header tells its parent about one item (kNotify).
struct HeaderNotify {
  NotifyHeader header;
  int32_t item = -1;
  int32_t button = 0;  // 0 left, 1 right, 2 middle
  const HeaderItem* changed = nullptr;
};

class Header : public Control {
 public:
  explicit Header(Handle window) : Control(window) {}

  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  int32_t width(int32_t index) const;
  std::string text(int32_t index) const;
  Rect item_rect(int32_t index) const;
  HeaderHitTest hit_test(Point p) const;
  // The height a header of this font wants.
  int32_t preferred_height() const;

  // Draws one caption as a raised button (sunken while pressed), with its sort arrow; the list
  // view draws its own header row with it as well.
  static void draw_item(gfx::DeviceContext& dc, const Rect& r, std::string_view text,
                        int32_t format, bool pressed);

  static constexpr int32_t kDividerReach = 4;  // pixels either side of a divider that grab it

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;

 private:
  struct Item {
    std::string text;
    int32_t width = 50;
    int32_t format = hdf::kLeft | hdf::kString;
    intptr_t param = 0;
    int32_t image = 0;
  };

  LResult tell(uint32_t code, int32_t item, const HeaderItem* changed = nullptr);
  bool set_item(int32_t index, const HeaderItem& in, bool by_user);
  void fill(int32_t index, HeaderItem& out) const;

  std::vector<Item> items_;
  gfx::ImageList* images_ = nullptr;
  int32_t pressed_ = -1;
  int32_t tracking_ = -1;  // the item whose divider is being dragged
  int32_t track_start_x_ = 0;
  int32_t track_start_width_ = 0;
  bool pressed_inside_ = false;
};

}  // namespace plat::ctl
