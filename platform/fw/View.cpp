/*
 * Gives a view its default behaviour: window_proc() turns framework and window messages into the
 * virtual hooks, a click makes the view active in its frame, and commands the view does not handle
 * go on to its document.
 */
#include "platform/fw/View.h"

#include <algorithm>

#include "platform/fw/Document.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::fw {

FW_DEFINE_CLASS(View, Wnd);

View::~View() {
  // This runs before ~Wnd() destroys the window, so the document drops its pointer while the
  // window still exists.
  if (document_ != nullptr) document_->remove_view(this);
}

FrameWnd* View::parent_frame() const {
  // The walk starts at the parent and passes over ancestors that have no framework object.
  for (Handle h = ui::parent_of(handle()); h != kNullHandle; h = ui::parent_of(h)) {
    Wnd* w = Wnd::from_handle(h);
    if (w != nullptr && w->is_kind_of(FrameWnd::kClass)) return static_cast<FrameWnd*>(w);
  }
  return nullptr;
}

void View::on_initial_update() { on_update(nullptr, 0, nullptr); }

void View::on_update(View* /*sender*/, intptr_t /*hint*/, Object* /*hint_object*/) {
  if (has_window()) ui::invalidate_rect(handle(), nullptr, true);
}

void View::on_draw(gfx::DeviceContext& /*dc*/) {}

void View::on_activate_view(bool /*activate*/, View* /*activated*/, View* /*deactivated*/) {}

bool View::on_cmd_msg(uint32_t id, int32_t code, CommandState* state) {
  if (CommandTarget::on_cmd_msg(id, code, state)) return true;
  return document_ != nullptr && document_->on_cmd_msg(id, code, state);
}

ui::LResult View::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  switch (message) {
    case fwmsg::kInitialUpdate:
      // Counted before the call, so on_initial_update() already sees itself included.
      ++initial_updates_;
      on_initial_update();
      return 0;
    case ui::msg::kPaint: {
      ui::PaintStruct ps = ui::begin_paint(handle());
      if (ps.dc) on_draw(*ps.dc);
      // Ends the paint even when no device context came and nothing was drawn.
      ui::end_paint(handle(), ps);
      return 0;
    }
    case ui::msg::kMouseActivate: {
      ui::LResult r = default_proc(message, wparam, lparam);
      if (r == ui::kMaNoActivate || r == ui::kMaNoActivateAndEat) return r;
      // The pane a person clicks becomes its frame's active view, which the frame's commands
      // reach, and takes the keyboard unless it (or a control in it) has it already.
      if (FrameWnd* frame = parent_frame()) frame->set_active_view(this);
      // Activating the view runs other code, which may have destroyed this window, so it is
      // checked again before the focus is touched.
      if (has_window()) {
        Handle focus = ui::focus_window();
        if (focus != handle() && !ui::is_child(handle(), focus)) ui::set_focus(handle());
      }
      return r;
    }
    default:
      return Wnd::window_proc(message, wparam, lparam);
  }
}

}  // namespace plat::fw
