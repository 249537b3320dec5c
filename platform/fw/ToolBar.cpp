/*
 * Fronts a toolbar control: the buttons, their states and the images live in the control, and this
 * object keeps only the button and image sizes. Reads fetch from the control each time, and
 * without a window they give defaults. Changes to the row of buttons or to the sizes end in
 * relayout(), which asks the frame to lay out again; state changes do not. The command update
 * reads each button, asks the target about it and writes the new state back.
 */
#include "platform/fw/ToolBar.h"

#include <algorithm>

#include "platform/ctl/StatusBar.h"
#include "platform/ctl/Toolbar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"

namespace plat::fw {
namespace {

constexpr int32_t kBorder = 2;          // after the row of buttons
constexpr int32_t kSeparatorWidth = 8;  // a plain separator

// Style and state are narrowed to one byte; the tbb and tbs values, up to 0x80, fit. For a
// separator the image field carries its width.
ctl::ToolbarButton to_control(const ToolBar::Button& b) {
  ctl::ToolbarButton c;
  c.command = static_cast<int32_t>(b.id);
  c.style = static_cast<uint8_t>(b.style);
  c.state = static_cast<uint8_t>(b.state);
  c.bitmap = b.image;
  return c;
}

}  // namespace

FW_DEFINE_CLASS(ToolBar, ControlBar);

ToolBar::ToolBar() = default;
ToolBar::~ToolBar() = default;

bool ToolBar::create(FrameWnd& frame, uint32_t style, uint32_t id) {
  ctl::register_controls();
  // The frame lays the bar out; the control must not place itself along its parent.
  uint32_t control_style =
      ctl::ccs::kNoParentAlign | ctl::ccs::kNoResize | ctl::ccs::kNoDivider | ctl::tbstyle::kFlat;
  if (!create_bar(frame, style, id, "ToolbarWindow32", control_style)) return false;
  // Sizes chosen with set_sizes() before the window existed were kept in the members and reach the
  // control here.
  send(ctl::tbmsg::kSetBitmapSize, 0, ui::make_lparam(image_size_.cx, image_size_.cy));
  send(ctl::tbmsg::kSetButtonSize, 0, ui::make_lparam(button_size_.cx, button_size_.cy));
  return true;
}

// Null both without a window and when the handle's control is of another type, so one null test in
// the callers covers both.
ctl::Toolbar* ToolBar::control() const {
  return has_window() ? dynamic_cast<ctl::Toolbar*>(ctl::Control::from_handle(handle())) : nullptr;
}

void ToolBar::relayout() {
  if (frame() != nullptr) frame()->recalc_layout();
}

// Replaces the whole row: button 0 is deleted until the control is empty, then the new buttons are
// added one by one. The frame lays out once, after the last.
bool ToolBar::set_buttons(std::span<const uint32_t> ids) {
  ctl::Toolbar* bar = control();
  if (bar == nullptr) return false;
  while (bar->count() > 0) send(ctl::tbmsg::kDeleteButton, 0);
  int32_t image = 0;
  for (uint32_t id : ids) {
    // Separators use up no image number: ids {100, 0, 101} give image 0, a separator 8 wide, then
    // image 1.
    Button b = id == 0 ? Button{0, tbb::kSeparator, tbs::kEnabled, kSeparatorWidth}
                       : Button{id, tbb::kButton, tbs::kEnabled, image++};
    ctl::ToolbarButton c = to_control(b);
    send(ctl::tbmsg::kAddButtons, 1, reinterpret_cast<ui::LParam>(&c));
  }
  relayout();
  return true;
}

// The sizes are stored even without a window, for create() to send later.
void ToolBar::set_sizes(Size button, Size image) {
  button_size_ = button;
  image_size_ = image;
  if (!has_window()) return;
  send(ctl::tbmsg::kSetBitmapSize, 0, ui::make_lparam(image.cx, image.cy));
  send(ctl::tbmsg::kSetButtonSize, 0, ui::make_lparam(button.cx, button.cy));
  relayout();
}

int32_t ToolBar::add_images(const gfx::Bitmap& strip) {
  if (!has_window()) return -1;
  ctl::ToolbarAddBitmap from;
  // With the module left at its default, id holds the strip's address; load_bitmap() names a
  // module and puts a resource number in the same field.
  from.id = reinterpret_cast<uintptr_t>(&strip);
  return static_cast<int32_t>(send(ctl::tbmsg::kAddBitmap, 0, reinterpret_cast<ui::LParam>(&from)));
}

int32_t ToolBar::load_bitmap(uint32_t resource_id) {
  if (!has_window()) return -1;
  ctl::ToolbarAddBitmap from;
  from.module = &res::current_module();
  from.id = resource_id;
  return static_cast<int32_t>(send(ctl::tbmsg::kAddBitmap, 0, reinterpret_cast<ui::LParam>(&from)));
}

int32_t ToolBar::image_count() const {
  ctl::Toolbar* bar = control();
  return bar != nullptr ? bar->image_count() : 0;
}

int32_t ToolBar::count() const {
  ctl::Toolbar* bar = control();
  return bar != nullptr ? bar->count() : 0;
}

ToolBar::Button ToolBar::button(int32_t index) const {
  ctl::Toolbar* bar = control();
  if (bar == nullptr || index < 0 || index >= bar->count()) return {};
  const ctl::ToolbarButton& c = bar->button(index);
  return {static_cast<uint32_t>(c.command), c.style, c.state, c.bitmap};
}

int32_t ToolBar::command_to_index(uint32_t id) const {
  ctl::Toolbar* bar = control();
  return bar != nullptr ? bar->command_to_index(static_cast<int32_t>(id)) : -1;
}

void ToolBar::set_button_info(int32_t index, uint32_t id, uint32_t style, int32_t image_or_width) {
  ctl::Toolbar* bar = control();
  if (bar == nullptr || index < 0 || index >= bar->count()) return;
  // Working on a copy of the present button keeps its state, which this method takes no argument
  // for. The layout follows because a new style or separator width can move the other buttons.
  ctl::ToolbarButton c = bar->button(index);
  c.command = static_cast<int32_t>(id);
  c.style = static_cast<uint8_t>(style);
  c.bitmap = image_or_width;
  bar->set_button(index, c);
  relayout();
}

void ToolBar::append_button(uint32_t id, uint32_t style, int32_t image, uint32_t state) {
  if (!has_window()) return;
  // The fields of Button run id, style, state, image, while the parameters here end with image,
  // state.
  ctl::ToolbarButton c = to_control({id, style, state, image});
  send(ctl::tbmsg::kAddButtons, 1, reinterpret_cast<ui::LParam>(&c));
  relayout();
}

void ToolBar::set_button_state(int32_t index, uint32_t state) {
  ctl::Toolbar* bar = control();
  if (bar == nullptr || index < 0 || index >= bar->count()) return;
  ctl::ToolbarButton c = bar->button(index);
  // An unchanged state is not written, so repeated update passes leave the control alone. The
  // comparison uses the same single byte that is stored.
  if (c.state == static_cast<uint8_t>(state)) return;
  c.state = static_cast<uint8_t>(state);
  bar->set_button(index, c);
}

Rect ToolBar::item_rect(int32_t index) const {
  ctl::Toolbar* bar = control();
  return bar != nullptr ? bar->item_rect(index) : Rect{};
}

// The length is the rightmost button edge plus the border: a last edge at 54 gives 56. Without a
// control the default sizes give a thickness of 22 + 2 * 2 = 26. A vertical bar is one button plus
// two borders wide and reuses the same length.
Size ToolBar::calc_fixed_layout(bool horizontal) const {
  ctl::Toolbar* bar = control();
  int32_t length = kBorder;
  int32_t thickness = button_size_.cy + 2 * kBorder;
  if (bar != nullptr) {
    for (int32_t i = 0; i < bar->count(); ++i)
      length = std::max(length, bar->item_rect(i).right + kBorder);
    thickness = bar->bar_height();
  }
  return horizontal ? Size{length, thickness} : Size{button_size_.cx + 2 * kBorder, length};
}

void ToolBar::update_command_states(CommandTarget& target, bool disable_if_no_handler) {
  for (int32_t i = 0; i < count(); ++i) {
    const Button b = button(i);
    // The style is tested as well as the id because set_button_info() can give a separator an id.
    if ((b.style & tbb::kSeparator) != 0 || b.id == 0) continue;
    bool handled = false;
    CommandState state(b.id);
    bool enabled = target.resolve_enabled(b.id, disable_if_no_handler, &state, &handled);
    // Starting from the present state keeps the bits that commands do not govern, such as kPressed
    // and kHidden.
    uint32_t s = enabled ? (b.state | tbs::kEnabled) : (b.state & ~tbs::kEnabled);
    if (handled && state.check()) {
      // Both marks are cleared first, as a check value of 0, 1 or 2 allows at most one of them.
      // State 0x05 with value 2 becomes 0x04, then 0x14. Without a check value from a handler the
      // old marks stay.
      s &= ~(tbs::kChecked | tbs::kIndeterminate);
      if (*state.check() == 1) s |= tbs::kChecked;
      if (*state.check() == 2) s |= tbs::kIndeterminate;
    }
    set_button_state(i, s);
  }
}

}  // namespace plat::fw
