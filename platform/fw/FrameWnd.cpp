/*
 * Builds a frame window around its views and bars and keeps layout, commands, menus, prompts and
 * caption in step with them. Messages enter through window_proc, which hands them to the layout,
 * menu, message text, idle and close methods. The active view is the pivot: it is asked first for
 * commands, supplies the document for the caption and the close question, and its window is the
 * one that fills the space the bars leave. Views are owned here, while bars are only pointed to.
 * Bar positions are noted at load and compared at save, so that only local changes replace the
 * stored ones.
 */
#include "platform/fw/FrameWnd.h"

#include <algorithm>

#include "platform/fw/Application.h"
#include "platform/fw/ControlBar.h"
#include "platform/fw/Document.h"
#include "platform/fw/StatusBar.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/res/AcceleratorTable.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"

namespace plat::fw {

FW_DEFINE_CLASS(FrameWnd, Wnd);

uint32_t align_of(DockSide side) {
  switch (side) {
    case DockSide::Top:
      return cbrs::kAlignTop;
    case DockSide::Left:
      return cbrs::kAlignLeft;
    case DockSide::Right:
      return cbrs::kAlignRight;
    case DockSide::Bottom:
      return cbrs::kAlignBottom;
  }
  // A value cast from a number may match no side; the 0 returned then fails every mask test.
  return 0;
}

FrameWnd::FrameWnd() {
  // The status bar's key indicators show while their key is toggled on.
  struct Indicator {
    uint32_t id;
    uint32_t key;
  };
  for (Indicator i : {Indicator{cmd::kIndicatorCaps, ui::vk::kCapital},
                      Indicator{cmd::kIndicatorNum, ui::vk::kNumLock},
                      Indicator{cmd::kIndicatorScroll, ui::vk::kScroll}}) {
    // The low bit of the key state is the toggle, not whether the key is held down. The key is
    // captured by value because the loop variable is gone by the time the handler runs.
    on_update(i.id,
              [key = i.key](CommandState& state) { state.enable((ui::key_state(key) & 1) != 0); });
  }
}

FrameWnd::~FrameWnd() {
  // Bars are the program's members and may outlive this object; they forget the frame.
  for (ControlBar* bar : bars_) bar->frame_ = nullptr;
  // The lists and the active view are emptied before destroy(), so messages sent while the window
  // goes down find no bar or view to work on.
  bars_.clear();
  active_view_ = nullptr;
  views_.clear();
  destroy();
}

bool FrameWnd::create_frame(std::string_view title, uint32_t style, const Rect& rect, Handle parent,
                            uint32_t menu_id, CreateContext* context) {
  base_title_ = std::string(title);
  ui::WindowSpec window_spec;
  window_spec.text = std::string(title);
  // Shown only once its contents exist, as a user would see it.
  window_spec.style = style & ~ui::ws::kVisible;
  window_spec.rect = rect;
  window_spec.parent = parent;
  // A child window cannot carry a menu bar, so the menu id is ignored for the child style.
  if (menu_id != 0 && (style & ui::ws::kChild) == 0) window_spec.menu = menu::Menu::load(menu_id);
  if (!create_window(std::move(window_spec))) return false;
  // The window has to exist first, since the views are made as its children. If the contents fail,
  // the window is taken down again and the caller sees only false.
  if (!on_create_client(context)) {
    destroy();
    return false;
  }
  recalc_layout();
  // The requested visible style, held back above, is honoured here once the layout has run.
  if ((style & ui::ws::kVisible) != 0) ui::show_window(handle(), ui::sw::kShow);
  return true;
}

bool FrameWnd::on_create_client(CreateContext* context) {
  if (context == nullptr || context->view_class == nullptr) return true;
  return create_view(*context) != nullptr;
}

View* FrameWnd::create_view(const CreateContext& context, uintptr_t id, Handle parent) {
  if (context.view_class == nullptr) return nullptr;
  std::unique_ptr<View> view = create_as<View>(*context.view_class);
  if (!view) return nullptr;
  ui::WindowSpec window_spec;
  window_spec.class_name = kViewWindowClass;
  window_spec.style = ui::ws::kChild | ui::ws::kVisible;
  // Only a placeholder size: recalc_layout gives the client view its real rectangle.
  window_spec.rect = {0, 0, 1, 1};
  window_spec.parent = parent != kNullHandle ? parent : handle();
  window_spec.id = id;
  // The view joins the document before its window is made, so code that runs during window
  // creation can already reach the document.
  if (context.document != nullptr) context.document->add_view(view.get());
  if (!view->create_window(std::move(window_spec))) return nullptr;  // the view leaves the document
  // Ownership passes to the frame only after the window exists. On the earlier returns the local
  // pointer destroys the view.
  views_.push_back(std::move(view));
  return views_.back().get();
}

void FrameWnd::destroy_view(View* view) {
  // Cleared without any notification, so that no pointer to the destroyed view is left behind. A
  // view that is not in the list is not destroyed.
  if (view == active_view_) active_view_ = nullptr;
  auto it = std::find_if(views_.begin(), views_.end(),
                         [&](const std::unique_ptr<View>& v) { return v.get() == view; });
  if (it != views_.end()) views_.erase(it);
}

void FrameWnd::set_active_view(View* view, bool notify) {
  View* old = active_view_;
  if (old == view) return;
  // Stored before the notifications, so both handlers already see the new active view. The old
  // view is told first, then the new one, and either may be null.
  active_view_ = view;
  if (!notify) return;
  if (old != nullptr) old->on_activate_view(false, view, old);
  if (view != nullptr) view->on_activate_view(true, view, old);
}

Handle FrameWnd::keyboard_window() const {
  return active_view_ != nullptr && active_view_->has_window() ? active_view_->handle()
                                                               : kNullHandle;
}

Document* FrameWnd::active_document() const {
  return active_view_ != nullptr ? active_view_->document() : nullptr;
}

void FrameWnd::initial_update_frame(Document* /*document*/, bool make_visible) {
  // The frame's activation tells the view; making it active here stays silent.
  if (active_view_ == nullptr && !views_.empty()) set_active_view(views_.front().get(), false);
  // The first view is already active at this point, so an update handler that asks for the active
  // view or document gets an answer. Layout, showing and the caption come after the views have
  // been updated.
  for (const auto& view : views_) {
    if (view->has_window()) view->send(fwmsg::kInitialUpdate);
  }
  recalc_layout();
  if (make_visible && has_window()) ui::show_window(handle(), ui::sw::kShow);
  on_update_frame_title(true);
}

// --- bars ---

void FrameWnd::add_bar(ControlBar* bar) {
  if (std::find(bars_.begin(), bars_.end(), bar) != bars_.end()) return;
  int32_t order = 0;
  for (ControlBar* b : bars_) {
    // The new bar goes after the last one on its side: orders 0 and 2 there give 3, and an empty
    // side gives 0. Gaps do no harm, because the layout only compares orders.
    if (b->side_ == bar->side_) order = std::max(order, b->dock_order_ + 1);
  }
  bar->dock_order_ = order;
  bars_.push_back(bar);
}

void FrameWnd::remove_bar(ControlBar* bar) {
  bars_.erase(std::remove(bars_.begin(), bars_.end(), bar), bars_.end());
}

ControlBar* FrameWnd::control_bar(uint32_t id) const {
  for (ControlBar* bar : bars_) {
    if (bar->bar_id() == id) return bar;
  }
  return nullptr;
}

bool FrameWnd::dock_control_bar(ControlBar* bar, DockSide side) {
  // A bar attached to another frame is refused, since its order would be counted against the wrong
  // list.
  if (bar == nullptr || bar->frame_ != this) return false;
  uint32_t align = align_of(side);
  // Both the frame and the bar must accept the side.
  if ((dock_mask_ & align) == 0 || (bar->dock_mask_ & align) == 0) return false;
  // Docking on the side the bar already has keeps its order; only a real change of side moves it
  // behind the bars already there.
  if (bar->side_ != side) {
    int32_t order = 0;
    for (ControlBar* b : bars_) {
      if (b != bar && b->side_ == side) order = std::max(order, b->dock_order_ + 1);
    }
    bar->side_ = side;
    bar->dock_order_ = order;
  }
  recalc_layout();
  return true;
}

void FrameWnd::show_control_bar(ControlBar* bar, bool show, bool delay) {
  if (bar == nullptr || !bar->has_window()) return;
  // The bar is shown without being activated, so the focus stays where it was. With `delay` set, a
  // caller can change several bars and then call recalc_layout once itself.
  ui::show_window(bar->handle(), show ? ui::sw::kShowNA : ui::sw::kHide);
  if (!delay) recalc_layout();
}

Handle FrameWnd::client_window() const {
  return active_view_ != nullptr ? active_view_->handle()
                                 : (views_.empty() ? kNullHandle : views_.front()->handle());
}

void FrameWnd::recalc_layout() {
  // Moving windows can lead back here through size messages, so the flag stops a nested pass from
  // working on a half-used rectangle.
  if (!has_window() || in_layout_) return;
  in_layout_ = true;
  Rect r = client_rect();
  // A copy is sorted so that bars_ keeps its own order, which numbers the records in
  // save_bar_state.
  std::vector<ControlBar*> bars = bars_;
  // Bars that never dock elsewhere (the status bar) sit at their frame edge before docked ones.
  std::stable_sort(bars.begin(), bars.end(), [](const ControlBar* a, const ControlBar* b) {
    bool fa = a->docking() == 0, fb = b->docking() == 0;
    if (fa != fb) return fa;
    return a->dock_order() < b->dock_order();
  });
  // Each bar cuts its strip off r, so sides handled earlier get the longer strips. In an 800 by
  // 600 client area, a top bar 30 high and a bottom bar 20 high span the full width, a left bar
  // 100 wide then runs from 30 to 580, and the client window gets {100, 30, 800, 580}.
  for (DockSide side : {DockSide::Top, DockSide::Bottom, DockSide::Left, DockSide::Right}) {
    for (ControlBar* bar : bars) {
      if (bar->side() != side || !bar->has_window() || !bar->is_visible()) continue;
      bool horizontal = side == DockSide::Top || side == DockSide::Bottom;
      Size s = bar->calc_fixed_layout(horizontal);
      Rect place;
      switch (side) {
        case DockSide::Top:
          // The min here, like its counterparts on the other sides, cuts a bar short when too
          // little room is left, so r shrinks to empty but never turns inside out.
          place = {r.left, r.top, r.right, std::min(r.bottom, r.top + s.cy)};
          r.top = place.bottom;
          break;
        case DockSide::Bottom:
          place = {r.left, std::max(r.top, r.bottom - s.cy), r.right, r.bottom};
          r.bottom = place.top;
          break;
        case DockSide::Left:
          place = {r.left, r.top, std::min(r.right, r.left + s.cx), r.bottom};
          r.left = place.right;
          break;
        case DockSide::Right:
          place = {std::max(r.left, r.right - s.cx), r.top, r.right, r.bottom};
          r.right = place.left;
          break;
      }
      // Windows already in place are left alone, which spares needless moves and repaints.
      if (ui::window_rect_in_parent(bar->handle()) != place) ui::move_window(bar->handle(), place);
    }
  }
  Handle client = client_window();
  // A view made inside another parent window is skipped, because r is in this frame's coordinates.
  if (client != kNullHandle && ui::parent_of(client) == handle() &&
      ui::window_rect_in_parent(client) != r) {
    ui::move_window(client, r);
  }
  in_layout_ = false;
}

// The layout record: "<section>-Summary" holds the count of bars; "<section>-Bar<n>" one bar's
// id, visibility, side (by its dock bar id) and place on that side.
void FrameWnd::save_bar_state(store::AppProfile& profile, std::string_view section) {
  std::string base(section);
  // Read before anything is written: the old count is needed both to collect the stored places
  // and, at the end, to find the records left over.
  int32_t old_count = profile.get_int(base + "-Summary", "Bars", 0);
  // The layout as stored now, by bar id.
  std::map<uint32_t, BarPlace> stored;
  // The upper bound keeps a damaged count from driving a huge loop.
  for (int32_t i = 0; i < old_count && i <= 1024; ++i) {
    std::string s = base + "-Bar" + std::to_string(i);
    const int32_t id = profile.get_int(s, "BarID", -1);
    if (id < 0) continue;
    BarPlace place;
    place.visible = profile.get_int(s, "Visible", 1) != 0;
    place.side = DockSide(static_cast<uint32_t>(profile.get_int(s, "DockBarID", 0)));
    place.order = profile.get_int(s, "DockIndex", 0);
    // emplace keeps the first record when an id appears twice.
    stored.emplace(static_cast<uint32_t>(id), place);
  }
  int32_t n = 0;
  for (ControlBar* bar : bars_) {
    const BarPlace here{bar->is_visible(), bar->side(), bar->dock_order()};
    BarPlace place = here;
    const auto as_read = bars_as_stored_.find(bar->bar_id());
    const auto now = stored.find(bar->bar_id());
    // The stored place wins only if the bar is still as last noted and has a record. Say a bar was
    // loaded at the top and another program has since moved it to the left: untouched here, it is
    // written back as left. If it was hidden here meanwhile, the hidden state and the top side are
    // written instead.
    if (as_read != bars_as_stored_.end() && as_read->second == here && now != stored.end()) {
      place = now->second;
    } else {
      // The changed state becomes the new baseline, so a later save does not count the same change
      // again.
      bars_as_stored_[bar->bar_id()] = here;
    }
    std::string s = base + "-Bar" + std::to_string(n++);
    profile.write_string(s, std::nullopt, std::nullopt);
    profile.write_int(s, "BarID", static_cast<int32_t>(bar->bar_id()));
    profile.write_int(s, "Visible", place.visible ? 1 : 0);
    profile.write_int(s, "DockBarID", static_cast<int32_t>(place.side));
    profile.write_int(s, "DockIndex", place.order);
  }
  // Records beyond the new count get the same write with no key and no value. With 5 stored before
  // and 3 written now, these are "-Bar3" and "-Bar4".
  for (int32_t i = n; i < old_count; ++i) {
    profile.write_string(base + "-Bar" + std::to_string(i), std::nullopt, std::nullopt);
  }
  profile.write_int(base + "-Summary", "Bars", n);
}

void FrameWnd::note_bars_as_stored() {
  bars_as_stored_.clear();
  for (ControlBar* bar : bars_)
    bars_as_stored_[bar->bar_id()] = BarPlace{bar->is_visible(), bar->side(), bar->dock_order()};
}

void FrameWnd::load_bar_state(store::AppProfile& profile, std::string_view section) {
  std::string base(section);
  int32_t count = profile.get_int(base + "-Summary", "Bars", 0);
  if (count <= 0 || count > 1024) {  // nothing saved, or not a record of ours
    // The bars keep the places the program gave them, and these become the baseline for the next
    // save.
    note_bars_as_stored();
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    std::string s = base + "-Bar" + std::to_string(i);
    // Bars are matched by id, not by record number, so the program may add or reorder bars between
    // runs.
    ControlBar* bar = control_bar(static_cast<uint32_t>(profile.get_int(s, "BarID", -1)));
    if (bar == nullptr) continue;  // a bar this frame no longer has
    auto side = static_cast<uint32_t>(profile.get_int(s, "DockBarID", 0));
    bool known = side == static_cast<uint32_t>(DockSide::Top) ||
                 side == static_cast<uint32_t>(DockSide::Left) ||
                 side == static_cast<uint32_t>(DockSide::Right) ||
                 side == static_cast<uint32_t>(DockSide::Bottom);
    // A side the bar may not take (an edited or older record) leaves it where it is.
    if (known && bar->docking() != 0 && (bar->docking() & align_of(DockSide(side))) != 0 &&
        (dock_mask_ & align_of(DockSide(side))) != 0) {
      // Set directly rather than through dock_control_bar, which would put the bar last on its
      // side and run a layout for each bar.
      bar->side_ = DockSide(side);
      bar->dock_order_ = profile.get_int(s, "DockIndex", bar->dock_order_);
    }
    // Visibility is applied even when the stored side was refused or the bar never docks.
    bool visible = profile.get_int(s, "Visible", 1) != 0;
    if (bar->has_window())
      ui::show_window(bar->handle(), visible ? ui::sw::kShowNA : ui::sw::kHide);
  }
  recalc_layout();
  // Taken last, so that it notes what was really applied, including bars whose stored side was
  // refused.
  note_bars_as_stored();
}

// --- commands, idle, menus, title ---

bool FrameWnd::on_cmd_msg(uint32_t id, int32_t code, CommandState* state) {
  // The first target to answer true ends the search, so a view can override a command that the
  // frame or the application also handles.
  if (active_view_ != nullptr && active_view_->on_cmd_msg(id, code, state)) return true;
  if (CommandTarget::on_cmd_msg(id, code, state)) return true;
  Application* app = Application::current();
  return app != nullptr && app->on_cmd_msg(id, code, state);
}

void FrameWnd::on_idle_update() {
  for (ControlBar* bar : bars_) {
    // Hidden bars are skipped; they catch up on the first idle pass after they are shown.
    if (bar->has_window() && bar->is_visible()) bar->update_command_states(*this, auto_menu_enable);
  }
  on_update_frame_title(true);
}

void FrameWnd::update_menu(menu::Menu& menu) {
  // This may change the menu's items, so it has to run before the loop reads the count and the
  // positions.
  if (Application* app = Application::current()) app->update_recent_file_menu(menu);
  for (int i = 0; i < menu.count(); ++i) {
    if (menu::Menu* sub = menu.sub_menu(i)) {
      update_menu(*sub);
      continue;
    }
    uint32_t id = menu.item_id(i);
    if (id == 0 || id == menu::kNoItem) continue;
    bool handled = false;
    CommandState state(id);
    bool enabled = resolve_enabled(id, auto_menu_enable, &state, &handled);
    uint32_t pos = static_cast<uint32_t>(i);
    // Items are addressed by position, so two items with the same command id are still set
    // separately.
    menu.enable(pos, menu::kByPosition | (enabled ? menu::kEnabled : menu::kGrayed));
    // Without a handler only the enabled state is touched; the item's check mark and text stay as
    // they are.
    if (!handled) continue;
    if (state.check()) {
      menu.check(pos,
                 menu::kByPosition | (*state.check() != 0 ? menu::kChecked : menu::kUnchecked));
    }
    if (state.text()) {
      // Read after the check step, so that replacing the text carries over the enabled state and
      // check mark just set.
      uint32_t flags = menu.state(pos, menu::kByPosition) & (menu::kStateMask | menu::kRadioCheck);
      menu.modify(pos, menu::kByPosition | flags, id, *state.text());
    }
  }
}

std::string FrameWnd::message_string(uint32_t id) const {
  std::string text = res::load_string(id);
  size_t end = text.find('\n');
  // For example, "Open a file\nOpen" gives "Open a file". A string without a line break is used
  // whole.
  return end == std::string::npos ? text : text.substr(0, end);
}

void FrameWnd::set_message_text(std::string_view text) {
  ControlBar* bar = control_bar(kIdStatusBar);
  // The id alone does not prove the type, so the class is tested before the cast.
  if (bar == nullptr || !bar->is_kind_of(StatusBar::kClass)) return;
  static_cast<StatusBar*>(bar)->set_pane_text(0, text);
}

bool FrameWnd::load_accel_table(uint32_t id) {
  const res::AcceleratorTable* table = res::find_accelerators(id);
  if (table == nullptr) return false;
  // The frame keeps its own copy of the table. When the id is not found, the return above leaves
  // any earlier table in force.
  accelerators_ = std::make_unique<res::AcceleratorTable>(*table);
  return true;
}

bool FrameWnd::translate_accelerator(const ui::Message& m) {
  if (!accelerators_ || !has_window()) return false;
  res::KeyStroke stroke;
  switch (m.message) {
    case ui::msg::kKeyDown:
    case ui::msg::kSysKeyDown:
      // Key-down messages carry a key code and character messages a character, and the flag tells
      // the table which kind of entry to match.
      stroke.virtual_key = true;
      break;
    case ui::msg::kChar:
    case ui::msg::kSysChar:
      stroke.virtual_key = false;
      break;
    default:
      return false;
  }
  stroke.key = static_cast<uint16_t>(m.wparam);
  // A negative key state means the key is held down; kMenu is the Alt key.
  stroke.shift = ui::key_state(ui::vk::kShift) < 0;
  stroke.control = ui::key_state(ui::vk::kControl) < 0;
  stroke.alt = ui::key_state(ui::vk::kMenu) < 0;
  uint16_t command = accelerators_->translate(stroke);
  if (command == 0) return false;
  // The 1 in the high word marks the command as coming from an accelerator. The stroke counts as
  // consumed whatever the command handler returns.
  send(ui::msg::kCommand, ui::make_wparam(command, 1), 0);
  return true;
}

void FrameWnd::update_title_for_document(const std::string* document_name) {
  std::string title = base_title_;
  if (document_name != nullptr && !document_name->empty()) {
    // Base title "Viewer" and document "a.vrf" give "Viewer - a.vrf"; with an empty base title the
    // caption is just "a.vrf".
    title = base_title_.empty() ? *document_name : base_title_ + " - " + *document_name;
  }
  if (has_window()) set_text(title);
}

void FrameWnd::on_update_frame_title(bool add_to_title) {
  Document* document = active_document();
  if (add_to_title && document != nullptr) {
    update_title_for_document(&document->title());
  } else {
    update_title_for_document(nullptr);
  }
}

void FrameWnd::on_close() {
  Application* app = Application::current();
  if (app != nullptr && app->main_frame() == this) {
    // Every document is asked about before any is closed, so a refusal leaves the whole program
    // open as it was.
    if (!app->save_all_modified()) return;
    app->hold_settings_until_exit();
    app->close_all_documents();
    destroy();
    // Ends the message loop; closing any other frame leaves the program running.
    ui::post_quit_message(0);
    return;
  }
  Document* document = active_document();
  // The document asks about changes only if this is its last frame, so closing a second window
  // onto it raises no question.
  if (document != nullptr && !document->can_close_frame(this)) return;
  destroy();
}

ui::LResult FrameWnd::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  switch (message) {
    case ui::msg::kSize: {
      // The default handling comes first, so the layout works on the size the window has settled
      // at.
      ui::LResult r = default_proc(message, wparam, lparam);
      recalc_layout();
      return r;
    }
    case ui::msg::kClose:
      on_close();
      return 0;
    case ui::msg::kSetFocus:
      // A frame given the keyboard passes it on to the pane it shows, so that the pane's keys
      // and its view menu work without a click into it first. Only focus the frame truly has
      // is passed on (a frame may send itself the message to mark itself active).
      if (ui::focus_window() == handle()) {
        const Handle target = keyboard_window();
        if (target != kNullHandle && target != handle() && ui::is_window(target)) {
          ui::set_focus(target);
          return 0;
        }
      }
      return Wnd::window_proc(message, wparam, lparam);
    case ui::msg::kInitMenuPopup:
      // The first parameter carries the menu about to open.
      if (wparam != 0) update_menu(*reinterpret_cast<menu::Menu*>(wparam));
      return 0;
    case fwmsg::kSetMessageString:
      // A text of the caller's, else the prompt of a command id, else the idle message.
      if (lparam != 0) {
        set_message_text(reinterpret_cast<const char*>(lparam));
      } else {
        set_message_text(wparam != 0 ? message_string(static_cast<uint32_t>(wparam))
                                     : res::load_string(kIdIdleMessage));
      }
      return 0;
    case ui::msg::kMenuSelect: {
      uint32_t id = ui::low_word(wparam);
      // A high word of 0xFFFF with a zero lparam means that the menu has closed. The id sent on is
      // then 0, which brings back the idle message.
      bool closed = ui::high_word(wparam) == 0xFFFF && lparam == 0;
      // Pop-ups and separators have no prompt of their own.
      uint32_t flags = ui::high_word(wparam);
      bool command = !closed && (flags & (menu::kPopup | menu::kSeparator)) == 0 && id != 0;
      send(fwmsg::kSetMessageString, command ? id : 0, 0);
      return 0;
    }
    case fwmsg::kIdleUpdateCmdUi:
      on_idle_update();
      return 0;
    case ui::msg::kDropFiles: {
      // Files dropped on a frame that takes them open as documents, one after the other, as
      // if each had been chosen with File Open.
      auto drop = static_cast<ui::DropHandle>(wparam);
      std::vector<std::string> files = ui::drop_files(drop);
      // The names are copied out first, because the drop handle is finished here. It is released
      // before the files open, so that happens even when there is no application to open them.
      ui::finish_drop(drop);
      ui::set_active_window(handle());
      if (Application* app = Application::current()) {
        for (const std::string& file : files) app->open_document_file(file);
      }
      return 0;
    }
    default:
      return Wnd::window_proc(message, wparam, lparam);
  }
}

}  // namespace plat::fw
