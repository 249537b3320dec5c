/*
 * Each item's value travels as its item data: AppendItem stores it and registers this object as
 * the painter of the command. A draw request then reaches DrawItem, which paints the background
 * and check mark common to both menus and passes the value to the subclass's DrawPicture.
 */
#include "views/VColourMenu.h"

#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/SystemColors.h"
#include "platform/menu/MenuFlags.h"

namespace {

// The check mark: 8 x 8 pixels, black where set, laid over the item as an AND of the picture.
constexpr uint8_t kCheckMark[8] = {0x00, 0x01, 0x03, 0x87, 0xCE, 0xFC, 0x78, 0x30};

void DrawCheckMark(plat::gfx::DeviceContext& dc, const plat::Rect& item) {
  const int32_t left = item.left + 4;
  // Centres the mark's eight rows: an item from 0 to 20 gives 10 - 4 = 6, so rows 6 to 13.
  const int32_t top = (item.top + item.bottom) / 2 - 8 / 2;
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      // The highest bit is the leftmost pixel. Clear bits draw nothing, so the item's background
      // shows through.
      if (kCheckMark[y] & (0x80 >> x)) dc.set_pixel({left + x, top + y}, 0x000000);
    }
  }
}

}  // namespace

VOwnerDrawnMenu::VOwnerDrawnMenu() : menu_(std::make_unique<plat::menu::Menu>()) {}

VOwnerDrawnMenu::~VOwnerDrawnMenu() = default;

bool VOwnerDrawnMenu::AppendItem(uint32_t command, uint32_t value, bool checked) {
  using namespace plat::menu;
  // A failed append returns before the painter is registered, so no registration is made for an
  // item that does not exist.
  if (!menu_->append(kOwnerDraw | (checked ? kChecked : 0u), command)) return false;
  plat::ctl::add_menu_item_painter(command, *this);
  return menu_->set_item_data(command, kByCommand, value);
}

void VOwnerDrawnMenu::MeasureItem(plat::ctl::MeasureItemRequest& request) const {
  request.item_width = kItemWidth;
}

void VOwnerDrawnMenu::DrawItem(const plat::ctl::DrawItemRequest& request) const {
  if (!request.dc) return;
  plat::gfx::DeviceContext& dc = *request.dc;
  const plat::Rect& item = request.item_rect;
  const bool selected = (request.item_state & plat::ctl::ods::kSelected) != 0;
  const int32_t background =
      selected ? plat::gfx::sys_color::Highlight : plat::gfx::sys_color::Menu;
  dc.fill_rect(item, plat::gfx::Brush::solid(plat::gfx::system_color(background)));
  if (request.item_state & plat::ctl::ods::kChecked) DrawCheckMark(dc, item);
  // The mark covers left + 4 to left + 11, so starting at left + 16 keeps the picture clear of it.
  const plat::Rect inner{item.left + 16, item.top + 4, item.right - 4, item.bottom - 4};
  DrawPicture(dc, inner, request.item_data);
}

void VColourMenu::DrawPicture(plat::gfx::DeviceContext& dc, const plat::Rect& inner,
                              uintptr_t value) const {
  dc.fill_rect(inner, plat::gfx::Brush::solid(static_cast<plat::Color>(value)));
}

void VLineMenu::DrawPicture(plat::gfx::DeviceContext& dc, const plat::Rect& inner,
                            uintptr_t value) const {
  // The earlier pen is kept and selected again at the end, so the line's pen does not stay in the
  // caller's device context.
  const plat::gfx::Pen previous =
      dc.select_pen(plat::gfx::Pen::solid(0x000000, static_cast<int32_t>(value)));
  const int32_t middle = (inner.top + inner.bottom) / 2;
  dc.move_to({inner.left, middle});
  dc.line_to({inner.right, middle});
  dc.select_pen(previous);
}
