#pragma once
// Owner-drawn pop-up menus that offer colours and line widths by their picture: each item of a
// VColourMenu carries a colour (0x00BBGGRR) in its item data and shows a swatch of it, each item
// of a VLineMenu carries a pen width in pixels and shows a black line of that width. A checked
// item shows a check mark at its left. Items are 50 pixels wide; the height is the menu's.
//
// While the object lives it measures and draws its items wherever a pop-up menu shows them,
// copies of its menu included. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/ctl/MenuItemPainter.h"
#include "platform/menu/Menu.h"

namespace plat::gfx {
class DeviceContext;
}

class VOwnerDrawnMenu : public plat::ctl::MenuItemPainter {
 public:
  static constexpr uint32_t kItemWidth = 50;

  VOwnerDrawnMenu();
  ~VOwnerDrawnMenu() override;
  VOwnerDrawnMenu(const VOwnerDrawnMenu&) = delete;
  VOwnerDrawnMenu& operator=(const VOwnerDrawnMenu&) = delete;

  // Appends an owner-drawn item carrying the value.
  bool AppendItem(uint32_t command, uint32_t value, bool checked = false);
  plat::menu::Menu& GetMenu() { return *menu_; }

  void MeasureItem(plat::ctl::MeasureItemRequest& request) const;
  // Background (highlight when selected, else the menu colour), the check mark when checked,
  // then the item's own picture inside (left + 16, top + 4, right - 4, bottom - 4).
  void DrawItem(const plat::ctl::DrawItemRequest& request) const;

  void measure_menu_item(plat::ctl::MeasureItemRequest& request) const override {
    MeasureItem(request);
  }
  void draw_menu_item(const plat::ctl::DrawItemRequest& request) const override {
    DrawItem(request);
  }

 protected:
  virtual void DrawPicture(plat::gfx::DeviceContext& dc, const plat::Rect& inner,
                           uintptr_t value) const = 0;

 private:
  std::unique_ptr<plat::menu::Menu> menu_;
};

class VColourMenu : public VOwnerDrawnMenu {
 protected:
  void DrawPicture(plat::gfx::DeviceContext& dc, const plat::Rect& inner,
                   uintptr_t value) const override;
};

class VLineMenu : public VOwnerDrawnMenu {
 protected:
  void DrawPicture(plat::gfx::DeviceContext& dc, const plat::Rect& inner,
                   uintptr_t value) const override;
};
