#include "platform/fw/DialogBar.h"

#include <algorithm>

#include "platform/ctl/Control.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WindowClass.h"

namespace plat::fw {
namespace {

// The average character of the dialogs' 8-point font, which dialog units are measured in.
constexpr Size kDialogBase{6, 13};
constexpr uint32_t kButtonSetCheck = 0x00F1;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

FW_DEFINE_CLASS(DialogBar, ControlBar);

DialogBar::DialogBar() = default;
DialogBar::~DialogBar() = default;

bool DialogBar::create(FrameWnd& frame, uint32_t template_id, uint32_t style, uint32_t id) {
  const res::DialogTemplate* dialog = res::find_dialog(template_id);
  if (dialog == nullptr) return false;
  return create(frame, *dialog, style, id);
}

bool DialogBar::create(FrameWnd& frame, const res::DialogTemplate& dialog, uint32_t style,
                       uint32_t id) {
  Rect px = res::dialog_units_to_pixels(dialog.rect, kDialogBase);
  size_ = {px.width(), px.height()};
  if (!create_bar(frame, style, id)) return false;
  ctl::register_controls();  // the bar's controls are the real common controls
  ui::move_window(handle(), {0, 0, std::max(size_.cx, 1), std::max(size_.cy, 1)});
  for (const res::DialogControl& c : dialog.controls) {
    ui::WindowSpec window_spec;
    // A control of a class the window system does not know is a plain window with the same id,
    // text and style, so that the bar's layout and command states still hold.
    ui::WindowClass found;
    window_spec.class_name =
        ui::find_class(c.class_name, &found) ? c.class_name : std::string(kWindowClass);
    window_spec.text = c.text;
    window_spec.style = (c.style | ui::ws::kChild) & ~ui::ws::kPopup;
    window_spec.ex_style = c.ex_style;
    window_spec.rect = res::dialog_units_to_pixels(c.rect, kDialogBase);
    window_spec.parent = handle();
    window_spec.id = static_cast<uintptr_t>(static_cast<uint16_t>(c.id));
    Handle h = ui::create_window(std::move(window_spec));
    if (h == kNullHandle) continue;
    controls_.push_back({h, c.id, equals_ignoring_case(c.class_name, "Button")});
  }
  return true;
}

Handle DialogBar::control(int32_t id) const {
  for (const Control& c : controls_) {
    if (c.id == id && ui::is_window(c.handle)) return c.handle;
  }
  return kNullHandle;
}

Size DialogBar::calc_fixed_layout(bool /*horizontal*/) const { return size_; }

void DialogBar::update_command_states(CommandTarget& target, bool disable_if_no_handler) {
  for (const Control& c : controls_) {
    if (c.id <= 0 || c.id == 0xFFFF || !ui::is_window(c.handle)) continue;
    bool handled = false;
    CommandState state(static_cast<uint32_t>(c.id));
    // Only buttons are greyed for want of a handler; fields and lists keep their state.
    bool enabled = target.resolve_enabled(static_cast<uint32_t>(c.id),
                                          disable_if_no_handler && c.button, &state, &handled);
    if (handled || !enabled) ui::enable_window(c.handle, enabled);
    if (!handled) continue;
    if (state.check() && c.button) {
      ui::send_message(c.handle, kButtonSetCheck, static_cast<ui::WParam>(*state.check()), 0);
    }
    if (state.text()) ui::set_window_text(c.handle, *state.text());
  }
}

}  // namespace plat::fw
