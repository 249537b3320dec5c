#pragma once
// A view: a child window that shows one document. It routes commands to itself first and then to
// its document; it gets its initial update once its frame is ready (kInitialUpdate), later
// updates from the document (update_all_views), and paints through on_draw.
//
// Views are made by runtime class name (layout records store the name) and owned by the frame
// that made them; the document only knows them.

#include <cstdint>

#include "platform/fw/Wnd.h"

namespace plat::gfx {
class DeviceContext;
}

namespace plat::fw {

class Document;
class FrameWnd;

class View : public Wnd {
  FW_DECLARE_CLASS()

 public:
  View() = default;
  ~View() override;

  Document* document() const { return document_; }
  // The frame around the view (the nearest framework frame among its ancestors).
  FrameWnd* parent_frame() const;

  virtual void on_initial_update();
  // The document changed; `sender` made the change (it is not told again by itself). The
  // default repaints the whole view.
  virtual void on_update(View* sender, intptr_t hint, Object* hint_object);
  virtual void on_draw(gfx::DeviceContext& dc);
  // Called on the view that becomes active and on the one that stops being active.
  virtual void on_activate_view(bool activate, View* activated, View* deactivated);

  bool on_cmd_msg(uint32_t id, int32_t code, CommandState* state) override;

  // How many initial updates the view has had (tests and layout code check it).
  int initial_updates() const { return initial_updates_; }

 protected:
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override;

 private:
  friend class Document;
  Document* document_ = nullptr;
  int initial_updates_ = 0;
};

}  // namespace plat::fw
