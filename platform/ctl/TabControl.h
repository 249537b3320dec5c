#pragma once
// The tab control ("SysTabControl32"): a row of tabs over a display area. Clicking a tab asks
// the parent first (kSelChanging; a non-zero answer keeps the current tab), then selects it and
// tells kSelChange. Selecting by message tells nobody.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ctl/Control.h"

namespace plat::ctl {

namespace tcm {
constexpr uint32_t kGetItemCount = 0x1304;
constexpr uint32_t kInsertItem = 0x1307;  // lparam: const TabItem*
constexpr uint32_t kDeleteItem = 0x1308;
constexpr uint32_t kDeleteAllItems = 0x1309;
constexpr uint32_t kGetItemRect = 0x130A;
constexpr uint32_t kGetCurSel = 0x130B;
constexpr uint32_t kSetCurSel = 0x130C;
constexpr uint32_t kAdjustRect = 0x1328;
}  // namespace tcm
namespace tcn {
constexpr uint32_t kSelChange = static_cast<uint32_t>(-551);
constexpr uint32_t kSelChanging = static_cast<uint32_t>(-552);
}  // namespace tcn

struct TabItem {
  std::string text;
  int32_t image = -1;
  intptr_t param = 0;
};

class TabControl : public Control {
 public:
  explicit TabControl(Handle window) : Control(window) {}

  int32_t count() const { return static_cast<int32_t>(tabs_.size()); }
  int32_t current() const { return current_; }
  Rect tab_rect(int32_t index) const;
  // The display area below the tabs, in client coordinates.
  Rect display_rect() const;
  int32_t tab_from_point(Point p) const;
  const TabItem& item(int32_t index) const { return tabs_[static_cast<size_t>(index)]; }

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;

 private:
  bool select_by_user(int32_t index);

  std::vector<TabItem> tabs_;
  int32_t current_ = -1;
};

}  // namespace plat::ctl
