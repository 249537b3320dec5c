/*
 * The setters store their resource ids whether or not the window exists, and Create applies the
 * stored ids to a new window. A prompt can therefore be set up before it is made, and keeps its
 * contents when closed and made again. Its place is kept outside the object, in g_remembered.
 */
#include "views/VDlgInfoPane.h"

#include <string>

#include "platform/res/ResourceModule.h"
#include "platform/ui/Window.h"

namespace {
// Shared by all prompts, so a new object also starts where the last one closed.
plat::Point g_remembered{100, 100};
}  // namespace

VDlgInfoPane::VDlgInfoPane() : plat::dlg::Dialog(kTemplateId) {}

VDlgInfoPane::~VDlgInfoPane() { Close(); }

bool VDlgInfoPane::Create() {
  if (handle()) return true;
  if (!create()) return false;
  plat::ui::show_window(handle(), plat::ui::sw::kHide);
  const plat::Rect r = plat::ui::window_rect(handle());
  // Shifts the rectangle by the distance to the remembered point, which keeps its size: a window
  // at 300, 200 going to 100, 100 moves by -200, -100.
  plat::ui::move_window(handle(), r.translated(g_remembered.x - r.left, g_remembered.y - r.top),
                        false);
  // An id of 0 means none was set, and the template's own text stays.
  if (caption_id_) SetCaption(caption_id_);
  if (message_id_) SetMessage(message_id_);
  if (bitmap_id_) SetBitmap(bitmap_id_);
  return true;
}

void VDlgInfoPane::Close() {
  if (!handle()) return;
  // The place must be read before end_dialog, while there is still a window to ask.
  g_remembered = plat::ui::window_rect(handle()).top_left();
  end_dialog(kCancel);
}

void VDlgInfoPane::Show(bool show) {
  // Showing and hiding both release the Cancel button's pressed state.
  cancel_pressed_ = false;
  if (handle()) plat::ui::show_window(handle(), show ? plat::ui::sw::kShow : plat::ui::sw::kHide);
}

bool VDlgInfoPane::IsShown() const { return handle() && plat::ui::is_window_visible(handle()); }

void VDlgInfoPane::SetCaption(uint32_t string_id) {
  caption_id_ = string_id;
  if (handle()) plat::ui::set_window_text(handle(), plat::res::load_string(string_id));
}

void VDlgInfoPane::SetMessage(uint32_t string_id) {
  message_id_ = string_id;
  if (handle()) plat::ui::set_window_text(item(kTextControl), plat::res::load_string(string_id));
}

void VDlgInfoPane::SetBitmap(uint32_t bitmap_id) {
  bitmap_id_ = bitmap_id;
  // The picture control shows the bitmap its text names.
  if (handle()) plat::ui::set_window_text(item(kPictureControl), "#" + std::to_string(bitmap_id));
}

plat::Rect VDlgInfoPane::GetScreenRect() const {
  return handle() ? plat::ui::window_rect(handle()) : plat::Rect{};
}

plat::Rect VDlgInfoPane::GetCancelScreenRect() const {
  const plat::Handle button = handle() ? item(kCancel) : plat::kNullHandle;
  return button ? plat::ui::window_rect(button) : plat::Rect{};
}

void VDlgInfoPane::MoveBy(int32_t dx, int32_t dy) {
  if (!handle()) return;
  plat::ui::move_window(handle(), plat::ui::window_rect(handle()).translated(dx, dy), true);
}

plat::Point VDlgInfoPane::GetRememberedPosition() { return g_remembered; }
