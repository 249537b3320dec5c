#pragma once
// Owner-drawn pop-up menus that offer colours and line widths by their picture: each item of a
// VColourMenu carries a colour (0x00BBGGRR) in its item data and shows a swatch of it, each item
// of a VLineMenu carries a pen width in pixels and shows a black line of that width. A checked
// item shows a check mark at its left. Items are 50 pixels wide; the height is the menu's.
//
// Whoever tracks the pop-up hands its measure and draw requests to the menu object.
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/menu/Menu.h"

namespace plat::ctl {
struct DrawItemRequest;
struct MeasureItemRequest;
}  // namespace plat::ctl
namespace plat::gfx {
class DeviceContext;
}

class VOwnerDrawnMenu {
 public:
  static constexpr uint32_t kItemWidth = 50;

  VOwnerDrawnMenu();
  virtual ~VOwnerDrawnMenu();

  // Appends an owner-drawn item carrying the value.
  bool AppendItem(uint32_t command, uint32_t value, bool checked = false);
  plat::menu::Menu& GetMenu() { return *menu_; }

  void MeasureItem(plat::ctl::MeasureItemRequest& request) const;
  // Background (highlight when selected, else the menu colour), the check mark when checked,
  // then the item's own picture inside (left + 16, top + 4, right - 4, bottom - 4).
  void DrawItem(const plat::ctl::DrawItemRequest& request) const;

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
