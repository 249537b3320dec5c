/*
 * Runs a main frame whose child frames live in one client window, with the owning list in creation
 * order and a second list ordered by last activation. Activating, maximising and destroying a
 * child all end by bringing the menu bar and the captions into line with the new state. Commands
 * and accelerators are offered to the active child before the frame itself. The numbered child
 * list in the window menu and the command handler share one index into the owning list, so both
 * must use the same order.
 */
#include "platform/fw/MdiFrame.h"

#include <algorithm>
#include <string>

#include "platform/fw/ControlBar.h"
#include "platform/fw/Document.h"
#include "platform/fw/MdiChild.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::fw {

FW_DEFINE_CLASS(MdiFrame, FrameWnd);

MdiFrame::MdiFrame() = default;

// The raw pointers into the children are dropped before the children themselves, so nothing run by
// a child's destruction can find a dead active child through this frame.
MdiFrame::~MdiFrame() {
  active_ = nullptr;
  activation_order_.clear();
  children_.clear();
}

bool MdiFrame::load_frame(std::string_view title, uint32_t style, const Rect& rect,
                          uint32_t menu_id) {
  default_menu_id_ = menu_id;
  shown_menu_id_ = menu_id;
  // The visible style is held back until the client window exists and the layout has run, so the
  // frame first appears complete. If the client cannot be made, the frame's window is destroyed
  // again and the caller gets false.
  if (!create_frame(title, style & ~ui::ws::kVisible, rect, kNullHandle, menu_id)) return false;
  ui::WindowSpec window_spec;
  window_spec.style = ui::ws::kChild | ui::ws::kVisible | ui::ws::kClipChildren;
  window_spec.parent = handle();
  window_spec.id = kIdMdiClient;
  window_spec.rect = client_rect();
  if (!client_.create_window(std::move(window_spec))) {
    destroy();
    return false;
  }
  recalc_layout();
  if ((style & ui::ws::kVisible) != 0) ui::show_window(handle(), ui::sw::kShow);
  return true;
}

void MdiFrame::recalc_layout() {
  // The base layout runs first because a maximised child is then sized from the client's
  // rectangle.
  FrameWnd::recalc_layout();
  // A maximised child fills the client.
  if (active_ != nullptr && active_->maximized_ && active_->has_window() && client_.has_window()) {
    ui::move_window(active_->handle(), client_.client_rect());
  }
}

MdiChild* MdiFrame::add_child(std::unique_ptr<MdiChild> child) {
  child->main_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

// The child is matched by address before it is used, so a pointer that is not in the list is
// ignored.
void MdiFrame::destroy_child(MdiChild* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<MdiChild>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  bool was_maximized = child->maximized_;
  activation_order_.erase(std::remove(activation_order_.begin(), activation_order_.end(), child),
                          activation_order_.end());
  // Ownership moves to a local, which keeps the child alive while its successor is activated, yet
  // the title loop over the children no longer meets it.
  std::unique_ptr<MdiChild> gone = std::move(*it);
  children_.erase(it);
  if (active_ == child) {
    // With no active child, activate_child sends the dying child's view no deactivation and cannot
    // carry over the maximised state, so that state is handed to the successor here. With
    // activation order A, B, C, destroying C makes B active.
    active_ = nullptr;
    if (!activation_order_.empty()) {
      MdiChild* next = activation_order_.back();
      if (was_maximized) next->maximized_ = true;
      activate_child(next);
    }
  }
  // A child closing itself arrives here from its own method, so its caller must not touch the
  // object after this returns.
  gone.reset();
  update_menu_bar();
  on_update_frame_title(true);
}

// Null is accepted and leaves no child active. Asking for the child that is already active does
// nothing, so no view is notified twice.
void MdiFrame::activate_child(MdiChild* child) {
  if (child == active_) return;
  MdiChild* old = active_;
  // Windows keeps the maximised state when the active child changes.
  if (old != nullptr && child != nullptr && old->maximized_) {
    old->maximized_ = false;
    child->maximized_ = true;
  }
  active_ = child;
  if (child != nullptr) {
    // Removing the child before appending it keeps one entry per child: activating A in the order
    // A, B, C gives B, C, A.
    activation_order_.erase(std::remove(activation_order_.begin(), activation_order_.end(), child),
                            activation_order_.end());
    activation_order_.push_back(child);
    if (child->has_window()) {
      ui::set_window_pos(child->handle(), ui::kInsertTop, {},
                         ui::swp::kNoMove | ui::swp::kNoSize | ui::swp::kNoActivate);
    }
  }
  View* old_view = old != nullptr ? old->active_view() : nullptr;
  View* new_view = child != nullptr ? child->active_view() : nullptr;
  // The old view is told before the new one, and active_ is already changed, so a view that asks
  // the frame for its active child gets the new one.
  if (old_view != nullptr) old_view->on_activate_view(false, new_view, old_view);
  if (new_view != nullptr) new_view->on_activate_view(true, new_view, old_view);
  update_menu_bar();
  recalc_layout();
  on_update_frame_title(true);
}

void MdiFrame::maximize_child(MdiChild* child, bool maximize) {
  if (child == nullptr) return;
  child->maximized_ = maximize;
  if (!maximize && child->has_window()) {
    Rect c = client_.client_rect();
    // A restored child goes to the client's top left corner at three quarters of its size: a
    // client of 800 by 600 gives 600 by 450.
    ui::move_window(child->handle(), {0, 0, c.width() * 3 / 4, c.height() * 3 / 4});
  }
  update_menu_bar();
  recalc_layout();
  on_update_frame_title(true);
}

int MdiFrame::menu_offset() const { return menu_has_child_item_ ? 1 : 0; }

void MdiFrame::update_menu_bar() {
  if (!has_window()) return;
  uint32_t wanted = default_menu_id_;
  if (active_ != nullptr && active_->menu_id_ != 0) wanted = active_->menu_id_;
  menu::Menu* bar = ui::window_menu(handle());
  if (wanted != shown_menu_id_ || bar == nullptr) {
    std::unique_ptr<menu::Menu> fresh = wanted != 0 ? menu::Menu::load(wanted) : nullptr;
    // A menu that fails to load leaves the present bar and shown_menu_id_ alone, so the next call
    // tries again. A new bar starts without the child's item, so the flag is reset with it.
    if (fresh || wanted == 0) {
      ui::set_menu(handle(), std::move(fresh));
      shown_menu_id_ = wanted;
      menu_has_child_item_ = false;
    }
    bar = ui::window_menu(handle());
  }
  bool want_item = active_ != nullptr && active_->maximized_ && bar != nullptr;
  if (want_item && !menu_has_child_item_) {
    // The maximised child's window menu stands in front of the frame's own items.
    auto child_menu = std::make_unique<menu::Menu>();
    bar->insert_popup(0, menu::kByPosition | menu::kBitmap, std::move(child_menu), "");
    menu_has_child_item_ = true;
  } else if (!want_item && menu_has_child_item_ && bar != nullptr) {
    // Removal is by position and relies on the child's item still being first in the bar.
    bar->remove(0, menu::kByPosition);
    menu_has_child_item_ = false;
  }
}

Handle MdiFrame::keyboard_window() const {
  return active_ != nullptr && active_->has_window() ? active_->handle() : kNullHandle;
}

Document* MdiFrame::active_document() const {
  return active_ != nullptr ? active_->active_document() : nullptr;
}

bool MdiFrame::on_cmd_msg(uint32_t id, int32_t code, CommandState* state) {
  // The range holds nine commands, so 0xFF02 means the third child. Update, command and probe
  // codes count as handled even when that child does not exist; the update then disables the item.
  if (id >= kFirstChildCommand && id < kFirstChildCommand + kListedChildren) {
    const size_t index = id - kFirstChildCommand;
    MdiChild* child = index < children_.size() ? children_[index].get() : nullptr;
    if (code == kCodeUpdate) {
      if (state != nullptr) {
        state->enable(child != nullptr);
        state->set_check(child != nullptr && child == active_ ? 1 : 0);
      }
      return true;
    }
    if (code == kCodeCommand && child != nullptr) {
      activate_child(child);
      if (child->has_window()) ui::set_focus(child->handle());
    }
    return code == kCodeCommand || code == kCodeProbe;
  }
  // The active child (its view, its document, the child itself) comes first.
  if (active_ != nullptr && active_->on_cmd_msg(id, code, state)) return true;
  return FrameWnd::on_cmd_msg(id, code, state);
}

void MdiFrame::on_update_frame_title(bool add_to_title) {
  Document* document = active_document();
  // A minimised child adds nothing to the title.
  if (add_to_title && active_ != nullptr && document != nullptr &&
      !(active_->has_window() && ui::is_iconic(active_->handle()))) {
    update_title_for_document(&document->title());
  } else {
    update_title_for_document(nullptr);
  }
  // Every child's caption is refreshed too, not just the active one's, since a document may show
  // in several frames.
  for (const auto& child : children_) child->on_update_frame_title(true);
}

void MdiFrame::on_idle_update() {
  FrameWnd::on_idle_update();
  if (active_ != nullptr) {
    // The child is passed as the target, so its bars take their states from its own command route
    // instead of the frame's.
    for (ControlBar* bar : active_->control_bars()) {
      if (bar->is_visible()) bar->update_command_states(*active_, auto_menu_enable);
    }
  }
}

void MdiFrame::on_close() { FrameWnd::on_close(); }

bool MdiFrame::translate_accelerator(const ui::Message& m) {
  if (active_ != nullptr && active_->translate_accelerator(m)) return true;
  return FrameWnd::translate_accelerator(m);
}

void MdiFrame::list_children(menu::Menu& popup) {
  if (popup.position_of(kCommandCascade) < 0 && popup.position_of(kCommandTile) < 0 &&
      popup.position_of(kCommandArrange) < 0)
    return;
  // The list of the last opening goes, with the separator before it.
  bool removed = false;
  // Walking from the end keeps the remaining positions valid while items are removed.
  for (int at = popup.count() - 1; at >= 0; --at) {
    const uint32_t id = popup.item_id(at);
    if (id < kFirstChildCommand || id >= kFirstChildCommand + kListedChildren) continue;
    popup.remove(static_cast<uint32_t>(at), menu::kByPosition);
    removed = true;
  }
  const int last = popup.count() - 1;
  // The last separator goes only if list entries were removed, so a separator that belongs to the
  // menu itself survives the first opening.
  if (removed && last >= 0 && popup.item_at(last)->is_separator())
    popup.remove(static_cast<uint32_t>(last), menu::kByPosition);
  if (children_.empty()) return;
  popup.append(menu::kSeparator);
  for (size_t i = 0; i < children_.size() && i < static_cast<size_t>(kListedChildren); ++i) {
    const MdiChild& child = *children_[i];
    Document* document = child.active_document();
    std::string title = document != nullptr ? document->title() : std::string();
    if (title.empty() && child.has_window()) title = ui::window_text(child.handle());
    // "&" in a title is shown, not taken as the item's mark.
    std::string shown = "&" + std::to_string(i + 1) + " ";
    // The third child, titled "R&D", becomes "&3 R&&D": the single mark makes the digit its key,
    // and the doubled one shows as a plain "&".
    for (char c : title) {
      if (c == '&') shown += '&';
      shown += c;
    }
    popup.append(menu::kString | (&child == active_ ? menu::kChecked : 0),
                 kFirstChildCommand + static_cast<uint32_t>(i), shown);
  }
}

ui::LResult MdiFrame::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  // The list is rebuilt at each opening, before the base class handles the message, so its numbers
  // match the children as they are now.
  if (message == ui::msg::kInitMenuPopup && wparam != 0)
    list_children(*reinterpret_cast<menu::Menu*>(wparam));
  return FrameWnd::window_proc(message, wparam, lparam);
}

}  // namespace plat::fw
