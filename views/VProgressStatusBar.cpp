/*
 * Shows a progress control and a text over the status bar's panes while a long operation runs.
 * Both are child windows that create makes once, hidden; BeginProgress shows them and EndProgress
 * hides them, so create must have succeeded before either is called. While the shown flag is set,
 * a new text or a resize lays them out again. Painting is forced at once instead of waiting for
 * the message loop.
 */
#include "views/VProgressStatusBar.h"

#include "platform/ctl/Control.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/ctl/StatusBar.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

FW_DEFINE_CLASS(VProgressStatusBar, plat::fw::StatusBar);

VProgressStatusBar::VProgressStatusBar() = default;

VProgressStatusBar::~VProgressStatusBar() = default;

// Panes are only widened here: when a text needs 70 pixels, a pane of 50 becomes 70 and one of 90
// stays. Panes with id 0 or without text keep their width, and when no control object is found to
// measure with, the call still succeeds with the widths as they were.
bool VProgressStatusBar::SetIndicators(std::span<const uint32_t> ids) {
  if (!set_indicators(ids)) return false;
  const auto* control =
      dynamic_cast<const plat::ctl::StatusBar*>(plat::ctl::Control::from_handle(handle()));
  if (control == nullptr) return true;
  for (int32_t i = 0; i < count(); ++i) {
    const Pane& shown = pane(i);
    if (shown.id == 0 || shown.text.empty()) continue;
    const int32_t needed = control->part_width_for(shown.text);
    if (needed > shown.width) set_pane_info(i, shown.id, shown.style, needed);
  }
  return true;
}

// The bar's own window must exist first, since both children take its handle as their parent.
bool VProgressStatusBar::create(plat::fw::FrameWnd& frame, uint32_t style, uint32_t id) {
  if (!StatusBar::create(frame, style, id)) return false;
  plat::ui::WindowSpec text_spec;
  text_spec.class_name = "Static";
  text_spec.style = plat::ui::ws::kChild;
  text_spec.parent = handle();
  text_ = plat::ui::create_window(std::move(text_spec));
  plat::ui::WindowSpec progress_spec;
  progress_spec.class_name = "msctls_progress32";
  progress_spec.style = plat::ui::ws::kChild;
  progress_spec.parent = handle();
  progress_spec.id = kProgressControlId;
  progress_ = plat::ui::create_window(std::move(progress_spec));
  if (text_ == plat::kNullHandle || progress_ == plat::kNullHandle) return false;
  // The text takes over the bar's font so that it matches the panes.
  plat::ui::LResult font = send(plat::ui::msg::kGetFont);
  plat::ui::send_message(text_, plat::ui::msg::kSetFont, static_cast<plat::ui::WParam>(font), 0);
  return true;
}

void VProgressStatusBar::BeginProgress(const std::string& text) {
  SetProgressText(text);
  // The range travels in one parameter, minimum in the low word and maximum in the high word: 100
  // << 16 is 0x00640000, which gives 0 to 100.
  plat::ui::send_message(progress_, plat::ctl::pbm::kSetRange, 0,
                         static_cast<plat::ui::LParam>(100u << 16));
  plat::ui::send_message(progress_, plat::ctl::pbm::kSetPos, 0, 0);
  shown_ = 1;
  Layout();
  ShowControls(true);
  UpdateNow();
  plat::ui::begin_wait_cursor();
}

void VProgressStatusBar::SetProgress(uint32_t percent) {
  int32_t value = static_cast<int32_t>(percent);
  if (value == position_) return;
  position_ = value;
  if (shown_) {
    plat::ui::send_message(progress_, plat::ctl::pbm::kSetPos, static_cast<plat::ui::WParam>(value),
                           0);
  }
}

void VProgressStatusBar::SetProgressText(const std::string& text) {
  plat::ui::set_window_text(text_, text);
  if (!shown_) return;
  Layout();
  plat::ui::invalidate_rect(handle(), nullptr, true);
  UpdateNow();
}

// Each call ends one wait cursor begun by BeginProgress, so the two must be paired. The whole bar
// is invalidated because the controls covered panes that now have to be drawn again.
void VProgressStatusBar::EndProgress() {
  shown_ = 0;
  ShowControls(false);
  plat::ui::invalidate_rect(handle(), nullptr, true);
  UpdateNow();
  plat::ui::end_wait_cursor();
}

// In a client area of 800 by 20 with the default width of 160, the progress spans (5, 2) to (165,
// 18) and the text (170, 0) to (795, 20). The moves themselves repaint nothing.
void VProgressStatusBar::Layout() {
  if (!has_window()) return;
  const plat::Rect bar = client_rect();
  const plat::Rect progress{bar.left + 5, bar.top + 2, bar.left + 5 + progress_width_,
                            bar.bottom - 2};
  const plat::Rect text{bar.left + 5 + progress_width_ + 5, bar.top, bar.right - 5, bar.bottom};
  plat::ui::move_window(progress_, progress, false);
  plat::ui::move_window(text_, text, false);
}

void VProgressStatusBar::UpdateNow() {
  // The bar and the controls on it, so that the progress shows while the work goes on.
  plat::ui::redraw_window(handle(), nullptr,
                          plat::ui::rdw::kUpdateNow | plat::ui::rdw::kAllChildren);
}

void VProgressStatusBar::ShowControls(bool show) {
  const int32_t command = show ? plat::ui::sw::kShow : plat::ui::sw::kHide;
  plat::ui::show_window(progress_, command);
  plat::ui::show_window(text_, command);
}

plat::ui::LResult VProgressStatusBar::window_proc(uint32_t message, plat::ui::WParam wparam,
                                                  plat::ui::LParam lparam) {
  // The base class handles the message first, so that Layout measures the bar after it has dealt
  // with its new size.
  plat::ui::LResult result = StatusBar::window_proc(message, wparam, lparam);
  // The bar's width follows the frame; the progress keeps to its left end while it shows.
  if (message == plat::ui::msg::kSize && shown_) Layout();
  return result;
}
