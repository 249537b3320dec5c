#pragma once
// The multi-document main frame: an MDI client window fills the space the bars leave, and the
// child frames (one or more per open document) live inside it. One child is active; its active
// document is the frame's, and its title goes into the frame's caption ("Program - Report").
// A maximised child fills the client, later children open maximised while one is, and the menu
// bar gains the child's extra item at its front. The menu bar follows the active child's
// template. The window menu (the menu bar's pop-up that holds the arrange commands) lists the
// open children at its end, numbered, the active one checked; choosing one activates it.

#include <memory>
#include <vector>

#include "platform/fw/FrameWnd.h"

namespace plat::fw {

class MdiChild;

class MdiFrame : public FrameWnd {
  FW_DECLARE_CLASS()

 public:
  MdiFrame();
  ~MdiFrame() override;

  // Makes the frame, its menu bar (the default menu, shown while no child with a menu of its
  // own is active) and the MDI client.
  bool load_frame(std::string_view title, uint32_t style, const Rect& rect, uint32_t menu_id);

  Handle mdi_client() const { return client_.handle(); }
  Handle client_window() const override { return client_.handle(); }
  // The active child's window: it hands the keyboard on to its own view.
  Handle keyboard_window() const override;

  // Takes a child frame made by a template into the frame's care.
  MdiChild* add_child(std::unique_ptr<MdiChild> child);
  // Destroys the child; the most recently active remaining child becomes active.
  void destroy_child(MdiChild* child);
  const std::vector<std::unique_ptr<MdiChild>>& children() const { return children_; }

  MdiChild* active_child() const { return active_; }
  void activate_child(MdiChild* child);
  void maximize_child(MdiChild* child, bool maximize);
  // The count of items the maximised child put before the frame's own menu items.
  int menu_offset() const;

  Document* active_document() const override;
  bool on_cmd_msg(uint32_t id, int32_t code, CommandState* state) override;
  void on_update_frame_title(bool add_to_title) override;
  void on_idle_update() override;
  void on_close() override;
  void recalc_layout() override;
  // The active child's table first, then the frame's own.
  bool translate_accelerator(const ui::Message& m) override;

  // The commands of the window menu's list of children: the first child's, then one each.
  static constexpr uint32_t kFirstChildCommand = 0xFF00;
  static constexpr int kListedChildren = 9;
  static constexpr uint32_t kCommandCascade = 57650;
  static constexpr uint32_t kCommandTile = 57651;
  static constexpr uint32_t kCommandArrange = 57649;

 protected:
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override;

 private:
  void update_menu_bar();
  // Puts the list of children at the end of the pop-up when it is the window menu.
  void list_children(menu::Menu& popup);

  Wnd client_;
  uint32_t default_menu_id_ = 0;
  uint32_t shown_menu_id_ = 0;
  bool menu_has_child_item_ = false;
  std::vector<std::unique_ptr<MdiChild>> children_;
  std::vector<MdiChild*> activation_order_;  // most recent last
  MdiChild* active_ = nullptr;
};

}  // namespace plat::fw
