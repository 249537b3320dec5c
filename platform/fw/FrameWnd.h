#pragma once
// A frame window: the top-level (or MDI child) window that holds views and control bars. It
// lays its docked bars along its four sides (no floating) and gives the rest of its client area
// to its client window; it routes commands to the active view (which routes to its document),
// then to its own map, then to the application; in idle time it refreshes its bars' command
// states and its title; before a menu is shown it refreshes the menu's items the same way.
//
// The bar layout (side, order and visibility of each bar by id) is saved to and restored from a
// section of the application profile.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/Wnd.h"

namespace plat::menu {
class Menu;
}
namespace plat::store {
class AppProfile;
}
namespace plat::res {
class AcceleratorTable;
}

namespace plat::fw {

class ControlBar;
class DocTemplate;
class Document;
class View;

// What a frame needs to make its views: the document, the view class and the template.
struct CreateContext {
  Document* document = nullptr;
  const RuntimeClass* view_class = nullptr;
  DocTemplate* doc_template = nullptr;
};

// The sides a bar docks on, with the ids of the dock bars the layout record names them by.
enum class DockSide : uint32_t {
  Top = 0xE81B,
  Left = 0xE81C,
  Right = 0xE81D,
  Bottom = 0xE81E,
};

// Bar styles (alignment and docking masks share the same bits).
namespace cbrs {
constexpr uint32_t kAlignLeft = 0x1000;
constexpr uint32_t kAlignTop = 0x2000;
constexpr uint32_t kAlignRight = 0x4000;
constexpr uint32_t kAlignBottom = 0x8000;
constexpr uint32_t kAlignAny = 0xF000;
constexpr uint32_t kBorderLeft = 0x0100;
constexpr uint32_t kBorderTop = 0x0200;
constexpr uint32_t kBorderRight = 0x0400;
constexpr uint32_t kBorderBottom = 0x0800;
constexpr uint32_t kToolTips = 0x0010;
constexpr uint32_t kFlyBy = 0x0020;
constexpr uint32_t kHideInPlace = 0x0008;
constexpr uint32_t kSizeDynamic = 0x0400;
}  // namespace cbrs

uint32_t align_of(DockSide side);

// Ids the framework gives its own windows.
constexpr uint32_t kIdPaneFirst = 0xE900;
constexpr uint32_t kIdToolBar = 0xE800;
constexpr uint32_t kIdStatusBar = 0xE801;
constexpr uint32_t kIdMdiClient = 0xE900;
constexpr uint32_t kIdIdleMessage = 0xE001;  // "Ready"

class FrameWnd : public Wnd {
  FW_DECLARE_CLASS()

 public:
  FrameWnd();
  ~FrameWnd() override;

  // Makes the frame with the menu bar of that id (0: none). `parent` is the owner of a
  // top-level frame, or the parent of a child frame.
  bool create_frame(std::string_view title, uint32_t style, const Rect& rect,
                    Handle parent = kNullHandle, uint32_t menu_id = 0,
                    CreateContext* context = nullptr);

  // The title the frame's caption starts from (the program's, for a main frame).
  const std::string& base_title() const { return base_title_; }
  void set_base_title(std::string_view title) { base_title_ = std::string(title); }

  // --- views ---
  View* active_view() const { return active_view_; }
  void set_active_view(View* view, bool notify = true);
  virtual Document* active_document() const;
  // Makes a view of the context's class as a child of `parent` (0: the frame); null when the
  // class is unknown, is no view, or its window could not be made. The frame owns it.
  View* create_view(const CreateContext& context, uintptr_t id = kIdPaneFirst,
                    Handle parent = kNullHandle);
  // Destroys a view the frame made.
  void destroy_view(View* view);
  const std::vector<std::unique_ptr<View>>& views() const { return views_; }
  // Sends the initial update to the frame's views and makes the first one active.
  virtual void initial_update_frame(Document* document, bool make_visible);

  // --- bars and layout ---
  void enable_docking(uint32_t align_mask) { dock_mask_ = align_mask; }
  uint32_t docking() const { return dock_mask_; }
  // Docks the bar on a side (the first side its own mask allows, for DockSide absent).
  bool dock_control_bar(ControlBar* bar, DockSide side);
  void show_control_bar(ControlBar* bar, bool show, bool delay = false);
  ControlBar* control_bar(uint32_t id) const;
  const std::vector<ControlBar*>& control_bars() const { return bars_; }
  virtual void recalc_layout();
  // The window given the space the bars leave (the view, the MDI client).
  virtual Handle client_window() const;
  // The window the frame hands the keyboard on to when it gets it: its active view's (0: none,
  // the frame keeps it).
  virtual Handle keyboard_window() const;

  // The bar layout goes to a section of the profile that the person's other programs of this
  // name write too: a bar this frame left as it was when the layout was loaded keeps its place
  // and visibility as stored now (another program may have moved or hidden it); a bar changed
  // here is stored as it is here.
  void save_bar_state(store::AppProfile& profile, std::string_view section);
  void load_bar_state(store::AppProfile& profile, std::string_view section);

  // --- commands, idle time, menus, title ---
  bool on_cmd_msg(uint32_t id, int32_t code, CommandState* state) override;
  // The idle refresh: every visible bar's command states, then the title.
  virtual void on_idle_update();
  // Sets each command item's state from its update handler; items without one are disabled
  // (when auto_menu_enable is set), pop-ups are walked.
  void update_menu(menu::Menu& menu);
  bool auto_menu_enable = true;
  virtual void on_update_frame_title(bool add_to_title);

  // The status prompt of a command: its string up to the first line break (the rest is the
  // tool tip). Frames override it for commands without strings of their own.
  virtual std::string message_string(uint32_t id) const;
  // Shows a text in the status bar's message pane (the bar of id kIdStatusBar).
  void set_message_text(std::string_view text);

  // Key strokes bound to commands while the frame (or a window inside it) has the focus; false
  // when the current resource module has no table of that id.
  bool load_accel_table(uint32_t id);
  // Turns a key message matching the frame's table into its command (as an accelerator, code 1)
  // and consumes it. A frame with no table lets every message through.
  virtual bool translate_accelerator(const ui::Message& m);

  // Closes as the close box does: asks the documents and, when allowed, destroys the window.
  virtual void on_close();

 protected:
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override;
  // Makes the client area's contents (the default makes one view from the context).
  virtual bool on_create_client(CreateContext* context);
  // Sets the caption to base title and document name as the framework formats them.
  void update_title_for_document(const std::string* document_name);

 private:
  friend class ControlBar;
  void add_bar(ControlBar* bar);
  void remove_bar(ControlBar* bar);

  std::string base_title_;
  View* active_view_ = nullptr;
  std::vector<std::unique_ptr<View>> views_;
  std::vector<ControlBar*> bars_;
  // Each bar's place and visibility as the frame last loaded or saved them, by bar id.
  struct BarPlace {
    bool visible = true;
    DockSide side = DockSide::Top;
    int32_t order = 0;
    bool operator==(const BarPlace&) const = default;
  };
  std::map<uint32_t, BarPlace> bars_as_stored_;
  void note_bars_as_stored();
  uint32_t dock_mask_ = 0;
  bool in_layout_ = false;
  std::unique_ptr<res::AcceleratorTable> accelerators_;
};

}  // namespace plat::fw
