#include "platform/fw/MdiChild.h"

#include "platform/fw/Document.h"
#include "platform/fw/MdiFrame.h"
#include "platform/fw/View.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::fw {

FW_DEFINE_CREATABLE(MdiChild, FrameWnd);

MdiChild::~MdiChild() = default;

bool MdiChild::load_child(MdiFrame& main, uint32_t menu_id, CreateContext* context) {
  main_ = &main;
  menu_id_ = menu_id;
  document_ = context != nullptr ? context->document : nullptr;
  Rect c = ui::client_rect(main.mdi_client());
  Rect rect{0, 0, std::max(c.width() * 3 / 4, 1), std::max(c.height() * 3 / 4, 1)};
  uint32_t style = ui::ws::kChild | ui::ws::kOverlappedWindow | ui::ws::kClipSiblings;
  std::string title = document_ != nullptr ? document_->title() : std::string();
  return create_frame(title, style, rect, main.mdi_client(), 0, context);
}

Document* MdiChild::active_document() const {
  if (document_ != nullptr) return document_;
  return FrameWnd::active_document();
}

void MdiChild::activate_frame(int32_t show) {
  if (main_ == nullptr || !has_window()) return;
  ui::show_window(handle(), ui::sw::kShow);
  // While the active child is maximised, the next one opens maximised too.
  if (show == ui::sw::kShowMaximized) main_->maximize_child(this, true);
  main_->activate_child(this);
  // The child made active takes the keyboard from its program's window (and hands it on to its
  // view); a window of another top level (a modeless dialog) keeps it.
  if (!main_->has_window()) return;
  const Handle focus = ui::focus_window();
  if (focus == main_->handle() || ui::is_child(main_->handle(), focus)) ui::set_focus(handle());
}

void MdiChild::initial_update_frame(Document* document, bool make_visible) {
  FrameWnd::initial_update_frame(document, false);
  if (make_visible) activate_frame();
  on_update_frame_title(true);
}

bool MdiChild::on_cmd_msg(uint32_t id, int32_t code, CommandState* state) {
  // The view (and through it the document), then this frame; the main frame adds the
  // application.
  View* view = active_view();
  if (view != nullptr && view->on_cmd_msg(id, code, state)) return true;
  return CommandTarget::on_cmd_msg(id, code, state);
}

bool MdiChild::on_command_message(ui::WParam wparam, ui::LParam lparam) {
  // A command given in the child goes the main frame's whole way.
  if (main_ != nullptr && main_->has_window()) {
    main_->send(ui::msg::kCommand, wparam, lparam);
    return true;
  }
  return FrameWnd::on_command_message(wparam, lparam);
}

void MdiChild::on_update_frame_title(bool /*add_to_title*/) {
  Document* document = active_document();
  if (document == nullptr || !has_window()) return;
  std::string title = document->title();
  if (window_number_ > 0) title += ":" + std::to_string(window_number_);
  set_text(title);
}

void MdiChild::on_close() {
  Document* document = active_document();
  if (document != nullptr && !document->can_close_frame(this)) return;
  MdiFrame* main = main_;
  if (document != nullptr && document->frames().size() <= 1) {
    document->on_close_document();  // closes this frame and ends the document
    return;
  }
  if (main != nullptr) main->destroy_child(this);  // destroys this object: nothing after
}

ui::LResult MdiChild::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  switch (message) {
    case ui::msg::kMouseActivate: {
      ui::LResult r = default_proc(message, wparam, lparam);
      if (main_ != nullptr) main_->activate_child(this);
      return r;
    }
    case ui::msg::kClose:
      on_close();  // may destroy this object
      return 0;
    default:
      return FrameWnd::window_proc(message, wparam, lparam);
  }
}

}  // namespace plat::fw
