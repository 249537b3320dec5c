// The control's window: the frame that hands the tree's notifications back to the control, the
// tree's own messages (mouse, keys, scrolling, the watcher's change message), the rows drawn
// with their data columns, and the shortcut menu.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/base/AsciiCase.h"
#include "platform/base/Color.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/TreeView.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/SystemColors.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/res/AcceleratorTable.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/ScrollRange.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "resources/control/ControlResources.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VNodeRegistry.h"
#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkCtrl.h"

namespace {

namespace ctl = plat::ctl;
namespace gfx = plat::gfx;
namespace msg = plat::ui::msg;
namespace ids = resources::control_ids;
using Item = VTessarkCtrl::Item;
using plat::Point;
using plat::Rect;
using plat::ui::LParam;
using plat::ui::LResult;
using plat::ui::WParam;

constexpr const char* kFrameClass = "TessarkControlFrame";
constexpr uint32_t kScrollBarId = 45678;
// Pixels per tree level. The expand box test, the label editor's placement and the row drawing all
// multiply the level by this, so a level 2 row starts its line slot at x 38 in all three places.
constexpr int32_t kIndent = 19;
// Compared with a strict less-than in ArmColumnResize, so a border at x 200 can be grabbed from
// 196 to 204.
constexpr int32_t kSizingZone = 5;
constexpr plat::Color kGrid = plat::rgb(200, 200, 200);
constexpr plat::Color kSilver = plat::rgb(192, 192, 192);
constexpr plat::Color kNavy = plat::rgb(0, 0, 128);
constexpr plat::Color kGrey = plat::rgb(128, 128, 128);
constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kBlack = plat::rgb(0, 0, 0);
// Marks a cell whose content is file icons instead of text. BuildColumnText writes it in front of
// the file status bytes, and DrawTreeRow looks for it at the start of a cell and reads the rest as
// byte pairs, so both sides must use the same string.
constexpr std::string_view kChildFiles = "$$$$CHILD$$$$FILES$$$$";

// The control of a frame or tree window.
std::unordered_map<plat::Handle, VTessarkCtrl*>& Controls() {
  // A function-local static, so the map exists from the first call on. One control has two
  // entries, its frame and its tree; the pointers are not owned, and UnhookTree must remove them
  // before the control goes away.
  static std::unordered_map<plat::Handle, VTessarkCtrl*> controls;
  return controls;
}

// Gives null for a window with no entry, as while a frame is still being created or after
// UnhookTree. Both window procedures then fall back to default handling. The lookup uses find, so
// asking about a strange handle adds no entry.
VTessarkCtrl* ControlOf(plat::Handle window) {
  const auto found = Controls().find(window);
  return found != Controls().end() ? found->second : nullptr;
}

bool KeyDown(uint32_t key) { return plat::ui::key_state(key) < 0; }

// A control handles a message: see VTessarkCtrl::EnterHandling.
class Handling {
 public:
  // Enter and Leave are tied to the object's lifetime, so every return path in the window
  // procedures stays balanced. Copying is deleted because a copy would call Leave a second time
  // for one Enter.
  Handling() { VTessarkCtrl::EnterHandling(); }
  ~Handling() { VTessarkCtrl::LeaveHandling(); }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;
};

// Takes three messages for the control: notifications sent by its tree, size changes, and
// horizontal scrolling. The rest, and messages for a frame with no registered control, go to the
// default procedure.
LResult FrameProc(plat::Handle window, uint32_t message, WParam wparam, LParam lparam) {
  VTessarkCtrl* control = ControlOf(window);
  if (control != nullptr) {
    // The host's resources are current when its message loop calls here.
    plat::res::ScopedResourceModule resources(resources::control_module());
    // Declared after the resource scope, so it is destroyed first: handling ends while the
    // control's resources are still current.
    const Handling handling;
    if (message == msg::kNotify && lparam != 0) {
      auto* header = reinterpret_cast<ctl::NotifyHeader*>(lparam);
      // The sender is compared with the tree's handle because other child windows, such as the
      // scroll bar, share this frame. A notification from elsewhere falls through to the default
      // procedure.
      if (header->from == control->GetWindow()) return control->OnNotify(*header);
    }
    if (message == msg::kSize) {
      const Rect client = plat::ui::client_rect(window);
      // The tree is made to fill the whole frame first; the scroll bar is then laid along the
      // bottom edge, and the range is worked out last from the new client width.
      plat::ui::move_window(control->GetWindow(), client, true);
      control->PositionScrollBar();
      control->UpdateScrollRange();
      return 0;
    }
    // The scroll bar is a child of the frame, so its messages arrive here and not at the tree.
    // They are passed to the tree's handler, which checks that they come from that bar; its true
    // or false answer is dropped, as there is no further handler to try.
    if (message == msg::kHScroll) {
      LResult result = 0;
      control->OnTreeMessage(message, wparam, lparam, result);
      return result;
    }
  }
  return plat::ui::default_window_proc(window, message, wparam, lparam);
}

void RegisterFrameClass() {
  // Several controls in one process share the class, so it is registered by the first one and
  // found by the later ones.
  if (plat::ui::find_class(kFrameClass, nullptr)) return;
  plat::ui::WindowClass frame;
  frame.name = kFrameClass;
  frame.proc = &FrameProc;
  plat::ui::register_class(frame);
}

// The tree column and data column right edges as drawn (data columns moved by the scroll).
std::vector<int32_t> ColumnEdges(const VHierarchyDatabase& db, int32_t columns, int32_t scroll) {
  std::vector<int32_t> edges;
  const int32_t tree_width = db.GetColumnWidth(0);
  edges.push_back(tree_width);
  // The tree column stays put, so the scroll is taken off the data columns alone. With widths 200,
  // 80 and 60 and a scroll of 30 the edges are 200, 250 and 310. An edge at or left of the first
  // one lies under the tree column, and callers have to allow for that.
  int32_t x = tree_width - scroll;
  for (int32_t i = 1; i <= columns; ++i) {
    x += db.GetColumnWidth(static_cast<size_t>(i));
    edges.push_back(x);
  }
  return edges;
}

// Light on the top and left, shadow on the bottom and right. The shadow strips are filled last and
// so take the two corners they share with the light ones.
void RaisedFrame(gfx::DeviceContext& dc, const Rect& r) {
  const plat::Color light = gfx::system_color(gfx::sys_color::BtnHighlight);
  const plat::Color shadow = gfx::system_color(gfx::sys_color::BtnShadow);
  dc.fill_solid_rect({r.left, r.top, r.right, r.top + 1}, light);
  dc.fill_solid_rect({r.left, r.top, r.left + 1, r.bottom}, light);
  dc.fill_solid_rect({r.left, r.bottom - 1, r.right, r.bottom}, shadow);
  dc.fill_solid_rect({r.right - 1, r.top, r.right, r.bottom}, shadow);
}

// The text cut from its end until it fits the width (no ellipsis).
std::string Fitted(gfx::DeviceContext& dc, std::string text, int32_t width) {
  while (!text.empty() && dc.text_extent(text).cx > width) text.pop_back();
  // One byte goes per pass and the rest is measured again. A negative width, as from a column
  // narrower than the caller's margin, ends with an empty string.
  return text;
}

// Gives one more entry than there are separators and keeps the empty ones, so positions match
// column numbers: "a;;b" gives "a", "" and "b". Empty text gives one empty entry, so the result
// has at least one element, which DrawTreeRow needs when it writes cells[0].
std::vector<std::string> SplitColumns(std::string_view text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    out.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation of the frame and the tree's subclass

namespace tessark_window {

// Stands in front of the tree view's own procedure. OnTreeMessage sees a message first: true ends
// it with the result it set, false lets the tree view handle it as well, which many cases use to
// add work without replacing the normal behaviour.
LResult TreeProc(plat::Handle window, uint32_t message, WParam wparam, LParam lparam) {
  VTessarkCtrl* control = ControlOf(window);
  if (control == nullptr) return plat::ui::default_window_proc(window, message, wparam, lparam);
  // Keys, mouse, commands and the watcher's change message come from the host's message loop,
  // with the host's resources current.
  plat::res::ScopedResourceModule resources(resources::control_module());
  const Handling handling;
  auto base = reinterpret_cast<plat::ui::WindowProc>(control->BaseTreeProc());
  LResult result = 0;
  if (control->OnTreeMessage(message, wparam, lparam, result)) return result;
  return plat::ui::call_window_proc(base, window, message, wparam, lparam);
}

}  // namespace tessark_window

plat::Handle VTessarkCtrl::MakeFrame(plat::Handle parent, const plat::Rect& rect, uint32_t id) {
  RegisterFrameClass();
  plat::ui::WindowSpec frame;
  frame.class_name = kFrameClass;
  frame.style = plat::res::style::kChild | plat::res::style::kVisible;
  frame.rect = rect;
  frame.parent = parent;
  frame.id = id;
  m_frame = plat::ui::create_window(std::move(frame));
  // Entered after creation has returned, so messages sent while the frame is being created meet no
  // control and get default handling. If creation fails nothing is registered and the null handle
  // goes back to the caller.
  if (m_frame != plat::kNullHandle) Controls()[m_frame] = this;
  return m_frame;
}

void VTessarkCtrl::HookTree() {
  // The entry must be there before the procedure is swapped: without it TreeProc would send the
  // tree's messages to the default procedure and bypass the tree view.
  Controls()[m_window] = this;
  // The call returns the procedure it replaces, which must be kept, since messages that the
  // control does not finish still have to reach the tree view.
  m_treeProc =
      reinterpret_cast<void*>(plat::ui::set_window_proc(m_window, &tessark_window::TreeProc));
  plat::ui::WindowSpec bar;
  bar.class_name = "ScrollBar";
  // Without the visible style the bar stays hidden until UpdateScrollRange finds columns that do
  // not fit. The 10 by 10 rectangle is a start value that PositionScrollBar replaces.
  bar.style = plat::res::style::kChild;
  bar.rect = {0, 0, 10, 10};
  bar.parent = m_frame;
  bar.id = kScrollBarId;
  m_scrollBar = plat::ui::create_window(std::move(bar));
  if (m_clientEdge) plat::ui::modify_ex_style(m_window, 0, plat::ui::ws::kExClientEdge);
  m_arrowCursor = plat::ui::load_system_cursor(plat::ui::idc::kArrow);
  m_sizeCursor = plat::ui::load_system_cursor(plat::ui::idc::kSizeWE);
  m_noCursor = plat::ui::load_system_cursor(plat::ui::idc::kNo);
  m_moveCursor = m_arrowCursor;
  m_copyCursor = plat::ui::load_system_cursor(plat::ui::idc::kUpArrow);
  // The cursor shown over a possible target during a drag. The Ctrl key switches it between the
  // move and copy cursors, and EndDrag puts the move cursor back.
  m_dragCursor = m_moveCursor;
  m_currentCursor = m_arrowCursor;
}

// From here on both window procedures find no control, so messages still coming in get default
// handling and do not touch this object. Erasing a handle that was never entered does nothing.
void VTessarkCtrl::UnhookTree() {
  Controls().erase(m_window);
  Controls().erase(m_frame);
}

// ---------------------------------------------------------------------------------------------
// Columns and scrolling

void VTessarkCtrl::PositionScrollBar() {
  // Either window can still be missing while the control is being set up, and then there is
  // nothing to place.
  if (m_scrollBar == plat::kNullHandle || m_frame == plat::kNullHandle) return;
  const Rect client = plat::ui::client_rect(m_frame);
  const int32_t height = 16;
  // The bar covers the data columns and leaves the tree column free. With a 600 by 400 frame and a
  // tree column of 200 it runs from x 200 to 600 and from y 384 to 400.
  plat::ui::move_window(
      m_scrollBar, {m_db.GetColumnWidth(0), client.bottom - height, client.right, client.bottom},
      true);
}

void VTessarkCtrl::UpdateScrollRange() {
  if (m_scrollBar == plat::kNullHandle || m_window == plat::kNullHandle) return;
  int32_t total = 0;
  for (int32_t i = 1; i <= m_db.GetWidestInformation(); ++i)
    total += m_db.GetColumnWidth(static_cast<size_t>(i));
  const int32_t visible = plat::ui::client_rect(m_frame).width() - m_db.GetColumnWidth(0);
  if (total <= visible) {
    plat::ui::show_window(m_scrollBar, plat::ui::sw::kHide);
    // The scroll goes back to zero with the bar; otherwise the columns could stay shifted with no
    // bar left to bring them back.
    m_columnScroll = 0;
    return;
  }
  // The return above guarantees that total exceeds visible, so the upper bound is positive. With
  // 500 pixels of columns and 300 visible the limit is 200; if the frame grows to show 450, a
  // scroll of 200 is pulled back to 50.
  m_columnScroll = std::clamp(m_columnScroll, 0, total - visible);
  plat::ui::show_window(m_scrollBar, plat::ui::sw::kShow);
  plat::ui::ScrollInfo info;
  info.mask = plat::ui::sif::kRange | plat::ui::sif::kPage | plat::ui::sif::kPos;
  info.min = 0;
  info.max = total;
  // A tree column wider than the frame makes visible negative, which would turn into a huge page
  // size in the unsigned field.
  info.page = static_cast<uint32_t>(std::max(visible, 0));
  info.pos = m_columnScroll;
  plat::ui::send_message(m_scrollBar, plat::ui::sbm::kSetScrollInfo, 1,
                         reinterpret_cast<LParam>(&info));
}

void VTessarkCtrl::SetColumnScroll(int32_t position) {
  int32_t total = 0;
  for (int32_t i = 1; i <= m_db.GetWidestInformation(); ++i)
    total += m_db.GetColumnWidth(static_cast<size_t>(i));
  const int32_t visible = plat::ui::client_rect(m_window).width() - m_db.GetColumnWidth(0);
  // The inner max keeps the upper bound from falling below zero, as std::clamp requires. With 300
  // pixels of columns in a 400 pixel space the difference is -100 and the scroll becomes 0.
  m_columnScroll = std::clamp(position, 0, std::max(total - visible, 0));
  if (m_scrollBar != plat::kNullHandle)
    plat::ui::send_message(m_scrollBar, plat::ui::sbm::kSetPos, static_cast<WParam>(m_columnScroll),
                           1);
  // The value editor's cell moved with the columns.
  DestroyValueEditor();
  // The tree column does not move with the scroll, so the redraw covers just the part to its
  // right.
  Rect data = plat::ui::client_rect(m_window);
  data.left = m_db.GetColumnWidth(0);
  plat::ui::invalidate_rect(m_window, &data, false);
}

// ---------------------------------------------------------------------------------------------
// Messages of the tree window

bool VTessarkCtrl::OnTreeMessage(uint32_t message, uintptr_t wparam, intptr_t lparam,
                                 intptr_t& result) {
  // True means the message is finished and result holds its answer; false passes it on to the tree
  // view. Without a tree nothing is handled here.
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return false;
  result = 0;
  // Worked out for every message, but it is a position just for those whose lparam carries one.
  // Commands, scrolling and keys use lparam for other things and leave the point alone.
  const Point point = plat::ui::point_of(lparam);
  switch (message) {
    case VDirectoryTreeWatcher::kChangeMessage:
      // The message is consumed either way; HoldChangeBack decides whether the change is acted on
      // at this moment.
      if (!HoldChangeBack()) OnChange();
      return true;
    case kTellUnreadableMessage:
      TellUnreadableFiles();
      return true;
    case msg::kPaint:
      // The saved widths are loaded at the first paint, before the bar and its range are set up,
      // because both are computed from the column widths. The flag is cleared first, so this runs
      // once.
      if (m_firstPaint) {
        m_firstPaint = false;
        m_db.LoadColumnWidths();
        PositionScrollBar();
        UpdateScrollRange();
      }
      // An editor whose value was written (or given up) goes as the tree is drawn again.
      if (m_valueEditor != plat::kNullHandle && GetValueEditorData() == nullptr)
        DestroyValueEditor();
      return false;
    case msg::kEraseBkgnd:
      // Answering 1 tells the system that the background is taken care of, so it does not clear
      // the window before the rows are painted, which would flicker.
      result = 1;
      return true;
    case msg::kSize:
      PositionScrollBar();
      UpdateScrollRange();
      return false;
    case msg::kHScroll: {
      // The null test matters: lparam is 0 for a window's own built-in scroll bar and would
      // otherwise equal a scroll bar handle that has not been created.
      if (static_cast<plat::Handle>(lparam) != m_scrollBar || m_scrollBar == plat::kNullHandle)
        return false;
      plat::ui::ScrollInfo info;
      info.mask = plat::ui::sif::kAll;
      plat::ui::send_message(m_scrollBar, plat::ui::sbm::kGetScrollInfo, 0,
                             reinterpret_cast<LParam>(&info));
      // Starts from the current scroll, so codes with no case, such as the end of scrolling, leave
      // it in place. The arrows move by one pixel and the page codes by the visible width. Results
      // may run past either end, as SetColumnScroll clamps them.
      int32_t position = m_columnScroll;
      switch (plat::ui::low_word(wparam)) {
        case plat::ui::sb::kLineLeft:
          position -= 1;
          break;
        case plat::ui::sb::kLineRight:
          position += 1;
          break;
        case plat::ui::sb::kPageLeft:
          position -= static_cast<int32_t>(info.page);
          break;
        case plat::ui::sb::kPageRight:
          position += static_cast<int32_t>(info.page);
          break;
        case plat::ui::sb::kThumbPosition:
        case plat::ui::sb::kThumbTrack:
          // The position is read from the bar's own record because the message's high word has
          // room for 16 bits.
          position = info.track_pos;
          break;
        case plat::ui::sb::kTop:
          position = 0;
          break;
        case plat::ui::sb::kBottom:
          // The bar's maximum is the total column width; SetColumnScroll reduces it to the largest
          // scroll that still fills the view.
          position = info.max;
          break;
        default:
          break;
      }
      SetColumnScroll(position);
      return true;
    }
    case msg::kVScroll:
    case msg::kMouseWheel: {
      // The row at the top of the window is painted as the column header whatever item it belongs
      // to. Scrolling gives that place to another item, so the first two rows are marked for
      // redrawing before the tree view scrolls; copied pixels alone would leave a header among the
      // nodes.
      const Item first = tree->next(0, ctl::tvgn::kFirstVisible);
      InvalidateNode(first);
      InvalidateNode(tree->next(first, ctl::tvgn::kNextVisible));
      return false;
    }
    case msg::kSetCursor:
      // Over a value editor the sizing cursor would promise a resize that cannot start.
      plat::ui::set_cursor(m_valueEditor != plat::kNullHandle && m_currentCursor == m_sizeCursor
                               ? m_moveCursor
                               : m_currentCursor);
      result = 1;
      return true;
    case msg::kMouseMove:
      // The window holds the mouse capture during a drag or a column resize, both begun by a left
      // button press. Moves are then kept from the tree view.
      if (plat::ui::capture_window() == m_window) {
        if (m_dragSource != 0) {
          // CanDropOn does more than answer: it also selects the item under the mouse and records
          // it as the drop target, so this call is what makes the target follow the pointer.
          plat::ui::set_cursor(CanDropOn(point) ? m_dragCursor : m_noCursor);
        } else if (m_resizing) {
          ResizeColumn(point.x);
        }
        return true;
      }
      // Decides what the next left press will do: near a column border it arms a resize through
      // m_sizingColumn. With Ctrl held the previous arming is left as it was.
      if (!KeyDown(plat::ui::vk::kControl)) ArmColumnResize(point);
      return false;
    case msg::kLButtonDown: {
      if (tree->edit_window() != plat::kNullHandle) tree->end_edit(false);
      DestroyValueEditor();
      // A border was armed by the last mouse move, so this press starts a resize and not a
      // selection. The capture keeps the moves coming when the pointer leaves the window.
      if (m_sizingColumn >= 0) {
        m_resizing = true;
        m_resizeStart = point.x;
        plat::ui::set_capture(m_window);
        return true;
      }
      plat::ui::set_focus(m_window);
      const bool ctrl_or_shift = KeyDown(plat::ui::vk::kControl) || KeyDown(plat::ui::vk::kShift);
      if (!m_multiSelection.empty() && !ctrl_or_shift) {
        // The rows are invalidated before the list is emptied, as the list is the record of which
        // rows are drawn as selected.
        for (Item item : m_multiSelection) InvalidateNode(item);
        m_multiSelection.clear();
      }
      const ctl::TreeHitTest hit = tree->hit_test(point);
      const Item item = HitTestSelect(point);
      // A press on a node prepares a drag with the source as its own target. Until the target
      // changes, releasing the button counts as a plain click. The top node cannot be dragged.
      if (item != 0 && NodeOfItem(item) != nullptr && item != ItemOfNode(m_topNode)) {
        m_dragSource = item;
        m_dropTarget = item;
        plat::ui::set_capture(m_window);
        return true;
      }
      if (item != 0) return true;
      // The expand box of the row under the point: 16 pixels from 3 into its line slot.
      if (const Item row = hit.item; row != 0 && NodeOfItem(row) != nullptr) {
        // The level is the number of ancestors. For a row at level 2 the slot starts at 38 and the
        // box answers from x 41 to 56, a little more than the 9 pixels that DrawTreeRow paints.
        int32_t level = 0;
        for (Item p = tree->next(row, ctl::tvgn::kParent); p != 0;
             p = tree->next(p, ctl::tvgn::kParent))
          ++level;
        const int32_t slot = level * kIndent;
        if (point.x >= slot + 3 && point.x < slot + 3 + 16) {
          tree->expand(row, ctl::tve::kToggle, true);
          return true;
        }
      }
      InvalidateHeader();
      return false;
    }
    case msg::kLButtonUp:
      if (m_resizing) {
        m_resizing = false;
        plat::ui::release_capture();
        return true;
      }
      if (m_dragSource != 0) {
        const Item source = m_dragSource;
        // CanDropOn must run before the target is looked at, because it sets m_dropTarget to the
        // item under the release point. The order of the && and the copy on the next line depend
        // on that.
        const bool drop = CanDropOn(point) && m_dropTarget != source;
        const Item target = m_dropTarget;
        if (drop && !MoveNode(source, target))
          plat::prompt::message_box(ids::kMoveNodeFailed, plat::prompt::kOk,
                                    plat::prompt::kIconWarning);
        EndDrag();
        return true;
      }
      return false;
    case msg::kRButtonDown:
      if (tree->edit_window() != plat::kNullHandle) tree->end_edit(true);
      DestroyValueEditor();
      if (m_dragSource != 0 && m_dropTarget != m_dragSource) {
        const Item source = m_dragSource;
        // The drag is ended before the source is selected again. With m_dragSource still set,
        // SelectionChanged could take the new selection for dragging over siblings. The source is
        // copied first because EndDrag clears it.
        EndDrag();
        tree->select(source, ctl::tvc::kUnknown);
        return true;
      }
      HitTestSelect(point);
      InvalidateHeader();
      return false;
    case msg::kContextMenu:
      // For this message the system gives the point in screen coordinates, which is what the menu
      // is placed by.
      ShowShortcutMenu(point);
      return true;
    case msg::kLButtonDblClk:
      DefaultCommand(point);
      return true;
    case msg::kKeyDown:
      // The order sets who gets a key: first an open value editor, then the accelerator table,
      // then the fixed keys below. Delete or Space taken by the editor therefore does not act on
      // nodes.
      if (OnValueEditorKey(static_cast<uint32_t>(wparam))) return true;
      if (OnShortcutKey(static_cast<uint32_t>(wparam))) return true;
      switch (wparam) {
        case plat::ui::vk::kReturn: {
          const Item caret = GetCaretItem();
          SetActiveItem(caret, false);
          plat::ui::invalidate_rect(m_window, nullptr, false);
          if (SItemInfo* node = NodeOfItem(caret); node != nullptr && caret != 0)
            FireEvent(kEventEditNode,
                      {plat::com::Variant::from_text(
                           node->type != nullptr ? node->type->GetStereotype() : ""),
                       plat::com::Variant::from_int(static_cast<int32_t>(node->id))});
          return true;
        }
        case plat::ui::vk::kSpace:
          // Posted and not called, so the command runs after the key message is finished. It
          // returns through the kCommand case with a zero lparam, the same way as a menu command.
          plat::ui::post_message(m_window, msg::kCommand, kCmdMark, 0);
          return true;
        case plat::ui::vk::kF1 + 1:  // F2 edits the caret item's label
          if (GetCaretItem() != 0) tree->begin_edit(GetCaretItem());
          return true;
        case plat::ui::vk::kF1 + 4:  // F5
          plat::ui::post_message(m_window, msg::kCommand, kCmdRefresh, 0);
          return true;
        case plat::ui::vk::kDelete:
          if (GetCaretItem() != 0) plat::ui::post_message(m_window, msg::kCommand, kCmdDelete, 0);
          return true;
        case plat::ui::vk::kControl:
          if (m_dragSource != 0) {
            m_dragCursor = m_copyCursor;
            // The no-drop cursor is left alone, since the place under the mouse still refuses the
            // drop. The next move onto a valid target shows the new drag cursor.
            if (plat::ui::current_cursor() != m_noCursor) plat::ui::set_cursor(m_dragCursor);
          }
          return true;
        default:
          return false;
      }
    case msg::kKeyUp:
      if (wparam == plat::ui::vk::kControl && m_dragSource != 0) {
        m_dragCursor = m_moveCursor;
        if (plat::ui::current_cursor() != m_noCursor) plat::ui::set_cursor(m_dragCursor);
      }
      return false;
    case msg::kKillFocus:
      StoreActivePath();
      return false;
    case msg::kChar:
      // The characters of the keys the open value editor took go nowhere.
      return m_valueEditor != plat::kNullHandle && GetValueEditorData() != nullptr;
    case msg::kCommand:
      // The lparam tells who sent the command: the value editor, the label's edit box, some other
      // child window, or, when it is zero, a menu or a posted command. Just the last kind reaches
      // OnCmdMsg.
      if (lparam != 0 && static_cast<plat::Handle>(lparam) == m_valueEditor) {
        OnValueEditorNotify(plat::ui::high_word(wparam));
        return true;
      }
      // The name's edit box is fitted to what it holds when it opens and as the person types.
      if (lparam != 0 && static_cast<plat::Handle>(lparam) == tree->edit_window()) {
        const uint16_t code = plat::ui::high_word(wparam);
        if (code == ctl::en::kSetFocus || code == ctl::en::kChange) FitLabelEditor();
        // Still passed on, because the tree view manages its own edit box and needs these
        // notifications too.
        return false;
      }
      if (lparam != 0) return false;
      return OnCmdMsg(plat::ui::low_word(wparam), 0);
    default:
      return false;
  }
}

// Looks up the key with the current Shift, Ctrl and Alt state in the control's accelerator table.
// False means that the table has no command for it and the caller may try other meanings.
bool VTessarkCtrl::OnShortcutKey(uint32_t key) {
  const plat::res::AcceleratorTable* keys =
      resources::control_module().find_accelerators(resources::ids::kControlKeys);
  if (keys == nullptr) return false;
  plat::res::KeyStroke stroke;
  stroke.key = static_cast<uint16_t>(key);
  stroke.shift = plat::ui::key_state(plat::ui::vk::kShift) < 0;
  stroke.control = plat::ui::key_state(plat::ui::vk::kControl) < 0;
  stroke.alt = plat::ui::key_state(plat::ui::vk::kMenu) < 0;
  const uint16_t command = keys->translate(stroke);
  if (command == 0) return false;
  CommandState state;
  // The code -1 asks for the command's state without running it; 0, used for real commands, runs
  // it. A disabled command is not posted, yet the key still counts as taken, so it does not fall
  // through to another action.
  OnCmdMsg(command, -1, &state);
  if (state.enabled) plat::ui::post_message(m_window, msg::kCommand, command, 0);
  return true;
}

void VTessarkCtrl::EndDrag() {
  // The drag fields are cleared before the capture and focus calls, because those can send
  // messages straight back into this window, which must no longer find a drag there.
  m_dragSource = 0;
  m_dropTarget = 0;
  m_dragCursor = m_moveCursor;
  m_currentCursor = m_arrowCursor;
  plat::ui::set_cursor(m_arrowCursor);
  if (plat::ui::capture_window() == m_window) plat::ui::release_capture();
  plat::ui::set_focus(m_window);
}

void VTessarkCtrl::InvalidateHeader() {
  Rect band = plat::ui::client_rect(m_window);
  // The header is the top row. Before the first header is drawn m_rowHeight is 0, so at least one
  // pixel line is invalidated and the window still gets a paint.
  band.bottom = band.top + std::max(m_rowHeight, 1);
  plat::ui::invalidate_rect(m_window, &band, false);
}

void VTessarkCtrl::ArmColumnResize(Point point) {
  // Disarmed first, so moving away from a border, or having no caret node, leaves neither the
  // sizing cursor nor a column that a click would start to resize.
  m_currentCursor = m_arrowCursor;
  m_sizingColumn = -1;
  // The borders are those of the caret item's row.
  const SItemInfo* node = NodeOfItem(GetCaretItem());
  if (node == nullptr) return;
  const int32_t columns = m_db.GetWidestInformation();
  const std::vector<int32_t> edges = ColumnEdges(m_db, columns, m_columnScroll);
  for (size_t i = 0; i < edges.size(); ++i) {
    // A data column's edge scrolled under the tree column cannot be seen and must not be grabbed.
    // The edges are tried from the left and the first hit wins: with edges at 200 and 203, a point
    // at 202 takes the tree column.
    if (i > 0 && edges[i] <= edges[0]) continue;
    if (std::abs(point.x - edges[i]) < kSizingZone) {
      m_sizingColumn = static_cast<int32_t>(i);
      m_currentCursor = m_sizeCursor;
      break;
    }
  }
}

void VTessarkCtrl::ResizeColumn(int32_t x) {
  if (m_sizingColumn < 0) return;
  const size_t column = static_cast<size_t>(m_sizingColumn);
  if (column == 0) {
    // The tree column starts at x 0, so the mouse position is its width.
    m_db.SetColumnWidth(0, x);
  } else {
    const std::vector<int32_t> edges =
        ColumnEdges(m_db, m_db.GetWidestInformation(), m_columnScroll);
    // The width changes by the distance between the mouse and the edge as drawn, which takes the
    // scroll into account. A column 80 wide with its edge at 250 and the mouse at 262 is set to
    // 92.
    m_db.SetColumnWidth(column, m_db.GetColumnWidth(column) + (x - edges[column]));
  }
  plat::ui::invalidate_rect(m_window, nullptr, false);
  // The scroll bar starts where the tree column ends, so it has to be moved for column 0 alone.
  // The range depends on each width and is updated in both cases.
  if (column == 0) PositionScrollBar();
  UpdateScrollRange();
}

// Tells whether the dragged node may go under the item at the point. As a side effect it selects
// that item and stores it in m_dropTarget, even when the answer is false, so callers must go by
// the return value and not by the target.
bool VTessarkCtrl::CanDropOn(Point point) {
  if (m_dragSource == 0) return false;
  SItemInfo* source = NodeOfItem(m_dragSource);
  if (source == nullptr) return false;
  ctl::TreeView* tree = Tree();
  const ctl::TreeHitTest hit = tree->hit_test(point);
  if (hit.item == 0) return false;
  // The selection change comes back through OnNotify to SelectionChanged, which extends the
  // multiple selection while the drag passes over the source's siblings.
  if (tree->selected() != hit.item) tree->select(hit.item, ctl::tvc::kByMouse);
  m_dropTarget = hit.item;
  SItemInfo* target = NodeOfItem(hit.item);
  if (hit.item == m_dragSource || target == nullptr || target == source) return false;
  if (target->type == nullptr || source->type == nullptr) return false;
  const int32_t source_index = m_db.GetNodeTypeIndex(source->type);
  bool listed = false;
  // A type lists the types it accepts as numbers split by commas. For "2,5" a source of type 5
  // passes and one of type 3 does not; entries that do not start with a number are ignored.
  for (const std::string& child : SplitColumns(target->type->GetChildNodes(), ',')) {
    int32_t value = 0;
    if (std::sscanf(child.c_str(), "%d", &value) == 1 && value == source_index) listed = true;
  }
  if (!listed) return false;
  // Two nodes whose types have folders can be nested freely. If either type has none, both nodes
  // must already be stored in the same folder.
  if (target->type->HasFolder() && source->type->HasFolder()) return true;
  return m_db.GetNodeFolder(target) == m_db.GetNodeFolder(source);
}

// ---------------------------------------------------------------------------------------------
// Notifications

intptr_t VTessarkCtrl::OnNotify(ctl::NotifyHeader& header) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return 0;
  switch (header.code) {
    case ctl::nm::kCustomDraw: {
      auto& request = reinterpret_cast<ctl::CustomDrawRequest&>(header);
      if (request.draw_stage == ctl::cdds::kPrePaint) {
        m_bounds = request.rect;
        // Asks for a call per row and one after the rows are painted. Without these flags neither
        // DrawTreeRow nor DrawGrid would run. The rectangle kept just above lets DrawTreeRow skip
        // rows outside the painted area.
        return ctl::cdrf::kNotifyItemDraw | ctl::cdrf::kNotifyPostPaint;
      }
      if (request.draw_stage == ctl::cdds::kItemPrePaint) {
        DrawTreeRow(request);
        return ctl::cdrf::kSkipDefault;
      }
      if (request.draw_stage == ctl::cdds::kPostPaint && request.dc != nullptr)
        DrawGrid(*request.dc, request.rect);
      return ctl::cdrf::kDoDefault;
    }
    case ctl::nm::kRClick:
      ShowShortcutMenu(plat::ui::cursor_pos());
      return 1;
    case ctl::tvn::kBeginLabelEdit: {
      auto& info = reinterpret_cast<ctl::TreeDispInfo&>(header);
      // Kept while the label is being edited: DrawTreeRow leaves out this item's name under the
      // edit box and FitLabelEditor takes its row from it. EndLabelEdit clears it.
      m_editedItem = info.item.item;
      return 0;
    }
    case ctl::tvn::kEndLabelEdit: {
      auto& info = reinterpret_cast<ctl::TreeDispInfo&>(header);
      // 1 lets the tree keep the typed text, 0 puts the old label back. The text is null when the
      // edit was cancelled.
      return EndLabelEdit(info.item.item, info.item.text) ? 1 : 0;
    }
    case ctl::tvn::kItemExpanding: {
      auto& info = reinterpret_cast<ctl::TreeNotify&>(header);
      const Item item = info.new_item.item;
      SItemInfo* node = NodeOfItem(item);
      // A folderless node has no level of its own to read.
      if (tree->next(item, ctl::tvgn::kChild) == 0 && node != nullptr && node->type != nullptr &&
          node->type->HasFolder())
        BuildTree(item, false);
      // Set from what is really there after the level was read, so a node that promised children
      // but has none loses its expand box when it is opened.
      const int32_t has = tree->next(item, ctl::tvgn::kChild) != 0 ? SItemInfo::kHasChildren
                                                                   : SItemInfo::kNoChildren;
      if (node != nullptr && node != m_topNode && node->childState != has) SetChildState(node, has);
      return 0;
    }
    case ctl::tvn::kItemExpanded: {
      auto& info = reinterpret_cast<ctl::TreeNotify&>(header);
      const Item above = tree->next(info.new_item.item, ctl::tvgn::kPreviousVisible);
      // An expanded item may be in the top row, where the header is painted over it. Bringing the
      // item before it into view moves the expanded one down to a row where it can be seen.
      if (above != 0 && above != ItemOfNode(m_topNode)) tree->ensure_visible(above);
      return 0;
    }
    case ctl::tvn::kSelChanging: {
      auto& info = reinterpret_cast<ctl::TreeNotify&>(header);
      // While items are being deleted the tree moves its selection as it must.
      if (m_deleting) return 0;
      // The header describes the caret node's type, so a new caret can change its titles.
      InvalidateHeader();
      if (m_autoImportRunning) return 0;
      const Item first = tree->next(0, ctl::tvgn::kFirstVisible);
      InvalidateNode(first);
      InvalidateNode(tree->next(first, ctl::tvgn::kNextVisible));
      const Item item = info.new_item.item;
      // Answering 1 refuses the change: the top node cannot become the selected item.
      if (item != 0 && item == ItemOfNode(m_topNode)) return 1;
      // The new item would be hidden behind the header in the first row, so the tree scrolls to
      // show the one above it.
      if (item != 0 && item == first) {
        const Item above = tree->next(item, ctl::tvgn::kPreviousVisible);
        if (above != 0) tree->ensure_visible(above);
      }
      return 0;
    }
    case ctl::tvn::kSelChanged: {
      auto& info = reinterpret_cast<ctl::TreeNotify&>(header);
      SelectionChanged(info.old_item.item, info.new_item.item);
      return 0;
    }
    default:
      return 0;
  }
}

// Keeps m_multiSelection in step with the tree's single selection. Dragging over siblings grows or
// shrinks the list, Shift adds a run of siblings, and Ctrl adds or removes one item. Rows whose
// look changes are invalidated along the way.
void VTessarkCtrl::SelectionChanged(Item selected_before, Item item) {
  ctl::TreeView* tree = Tree();
  const auto in_selection = [this](Item i) {
    return std::find(m_multiSelection.begin(), m_multiSelection.end(), i) != m_multiSelection.end();
  };
  const bool ctrl = KeyDown(plat::ui::vk::kControl);
  const bool shift = KeyDown(plat::ui::vk::kShift);
  if (item == 0) return;
  // The caret before the change: the one a Ctrl-click kept, else the tree's selection.
  const Item previous = m_keepCaretWhile != 0 && selected_before == m_keepCaretWhile &&
                                (m_keepCaret == 0 || NodeOfItem(m_keepCaret) != nullptr)
                            ? m_keepCaret
                            : selected_before;
  // The kept caret serves a single change. It is cleared here, and the Ctrl branch below sets it
  // again when it takes an item out of the selection.
  m_keepCaret = 0;
  m_keepCaretWhile = 0;
  const Item parent = tree->next(item, ctl::tvgn::kParent);
  if (plat::ui::capture_window() == m_window && m_dragSource != 0 &&
      parent == tree->next(m_dragSource, ctl::tvgn::kParent)) {
    // Dragging over the source's siblings selects them: moving back drops the later ones.
    const auto at = std::find(m_multiSelection.rbegin(), m_multiSelection.rend(), item);
    if (at != m_multiSelection.rend()) {
      // The base of the reverse iterator is the element after the match. With A, B, C selected and
      // the mouse back on B, C is redrawn and removed, leaving A and B. The redraw has to come
      // before the erase, which drops the items.
      for (auto later = at.base(); later != m_multiSelection.end(); ++later) InvalidateNode(*later);
      m_multiSelection.erase(at.base(), m_multiSelection.end());
    } else {
      m_multiSelection.push_back(item);
      // The dragged item has to stand first in the list. Dragging A onto B with nothing selected
      // first gives B alone, and then A is put in front of it.
      if (m_multiSelection.front() != m_dragSource) {
        std::erase(m_multiSelection, m_dragSource);
        m_multiSelection.insert(m_multiSelection.begin(), m_dragSource);
        InvalidateNode(m_dragSource);
      }
    }
  } else if (shift && previous != 0 && parent == tree->next(previous, ctl::tvgn::kParent)) {
    // Walks the siblings from the first child, so the direction of the click does not matter:
    // whichever end comes first opens the run. With siblings A, B, C, D, a caret on D and a
    // Shift-click on B, B opens it, C is added and D closes it.
    bool inside = false;
    for (Item s = tree->next(parent, ctl::tvgn::kChild); s != 0;
         s = tree->next(s, ctl::tvgn::kNext)) {
      const bool edge = s == item || s == previous;
      if (edge && !inside) {
        inside = true;
      } else if (edge) {
        if (!in_selection(s)) m_multiSelection.push_back(s);
        InvalidateNode(s);
        break;
      }
      if (inside) {
        if (!in_selection(s)) m_multiSelection.push_back(s);
        InvalidateNode(s);
      }
    }
  }
  if (!ctrl) {
    InvalidateNode(previous);
  } else {
    if (in_selection(item)) {
      std::erase(m_multiSelection, item);
      InvalidateNode(item);
      // The caret stays where it was while the tree keeps the clicked item selected.
      m_keepCaret = previous;
      // Remembers which tree selection the kept caret belongs to. It is used at the next change
      // just when the tree leaves this same item.
      m_keepCaretWhile = item;
      InvalidateNode(previous);
      return;
    }
    // The first Ctrl-click brings the old caret into the list too: a click on A and a Ctrl-click
    // on B select both.
    if (previous != 0 && !in_selection(previous)) m_multiSelection.push_back(previous);
    m_multiSelection.push_back(item);
    InvalidateNode(previous);
  }
  InvalidateNode(item);
}

// Decides whether a typed label is taken over. False leaves the old name in the tree; true is
// returned after the node itself has been renamed.
bool VTessarkCtrl::EndLabelEdit(Item item, const char* text) {
  ctl::TreeView* tree = Tree();
  m_editedItem = 0;
  const bool just_created = m_lastCreatedItem == item && item != 0;
  // Read before the field is cleared below. Clearing it ahead of the early returns ends the naming
  // of a new item even when the edit is cancelled or refused.
  const bool naming_new = m_namingNewItem == item && item != 0;
  m_namingNewItem = 0;
  if (text == nullptr) return false;
  const std::string name = TrimmedText(text);
  SItemInfo* node = NodeOfItem(item);
  if (node == nullptr || name.empty()) return false;
  const std::string old_name = tree->text(item);
  if (name == old_name) return false;
  if (node->parent != nullptr && !node->folder.empty()) {
    const std::string folder = node->type != nullptr && node->type->HasFolder() && node->parent
                                   ? m_db.GetNodeFolder(node->parent)
                                   : node->folder;
    std::error_code error;
    // The new name must not clash with an existing entry. The folder searched is the parent's for
    // a node with its own folder, else the one the node lies in. If the folder cannot be opened,
    // the error code leaves the loop empty and the rename goes on.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string file = entry.path().filename().string();
      // The name is compared up to the first dot and without regard to case, so a file "Run1.dat"
      // blocks the name "run1".
      if (plat::ascii_equal_ignoring_case(file.substr(0, file.find('.')), name)) {
        // The message's place for the name is "%1", which the printf-style filling leaves.
        plat::prompt::MessageBoxRequest request;
        request.text = plat::res::load_string(ids::kFileAlreadyExists);
        const size_t at = request.text.find("%1");
        if (at != std::string::npos) request.text.replace(at, 2, name);
        request.string_id = ids::kFileAlreadyExists;
        request.icon = plat::prompt::kIconError;
        plat::prompt::message_box(request);
        return false;
      }
    }
  }
  // The label changes just when the node could be renamed. The parent's information key is written
  // afterwards, so it is not stored for a name that was refused.
  if (!RenameNodeItem(node, name, item, naming_new)) return false;
  if (node->parent != nullptr && node->type != nullptr)
    m_db.WriteNodeInformationKey(node->parent, *node->type, name);
  if (just_created) plat::ui::invalidate_rect(m_window, nullptr, false);
  return true;
}

void VTessarkCtrl::FitLabelEditor() {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || m_window == plat::kNullHandle) return;
  const plat::Handle edit = tree->edit_window();
  const Item item = m_editedItem;
  if (edit == plat::kNullHandle || item == 0) return;
  // The box shows the name in the font its row draws it in.
  const gfx::Font row_font = m_font ? *m_font : gfx::Font();
  // The edit box is given the address of this font as its handle, so the font lives in a member
  // and not in a local variable. It is replaced when the row's font has changed.
  if (m_labelEditorFont == nullptr || !(*m_labelEditorFont == row_font))
    m_labelEditorFont = std::make_unique<gfx::Font>(row_font);
  const auto font = reinterpret_cast<WParam>(m_labelEditorFont.get());
  // This runs at every keystroke; asking for the current font first avoids setting it again and
  // redrawing the box each time.
  if (plat::ui::send_message(edit, msg::kGetFont, 0, 0) != static_cast<LResult>(font))
    plat::ui::send_message(edit, msg::kSetFont, font, 1);
  int32_t level = 0;
  for (Item up = tree->next(item, ctl::tvgn::kParent); up != 0 && up != ctl::tvi::kRoot;
       up = tree->next(up, ctl::tvgn::kParent)) {
    ++level;
  }
  const std::unique_ptr<gfx::DeviceContext> dc = plat::ui::client_dc(edit);
  if (dc == nullptr) return;
  // Text is measured in the device context's selected font, so the row's font must be chosen
  // before the width and height are taken.
  dc->select_font(row_font);
  const int32_t text_width = dc->text_extent(plat::ui::window_text(edit)).cx;
  const int32_t text_height = dc->text_metrics().height;
  // The edit's border and inner margins, and room for the next few letters.
  const int32_t frame_x = 8;
  const int32_t frame_y = 6;
  const int32_t margin = dc->text_extent("WW").cx;
  // Over the name as the row draws it (its border just left of the text), as wide as the text
  // and the margin, never narrower than the tree column; as tall as a line of the text, centred
  // on the row.
  const Rect row = tree->item_rect(item, false);
  // DrawTreeRow starts a name 36 pixels into its slot, and the box begins 4 pixels earlier for its
  // border. At level 1 that is 19 + 32 = 51.
  const int32_t left = level * kIndent + 36 - 4;
  const int32_t column_right = m_db.GetColumnWidth(0);
  const int32_t client_right = plat::ui::client_rect(m_window).right;
  int32_t right = std::max(column_right, left + text_width + frame_x + margin);
  // Past the window's edge the box scrolls its text instead of growing out of sight.
  right = std::max(std::min(right, client_right), column_right);
  const int32_t height = std::max(row.height(), text_height + frame_y);
  // A box taller than the row sticks out evenly above and below. With a row of 18 and a text
  // height of 16 the box is 22 high and starts 2 pixels above the row.
  const int32_t top = row.top + (row.height() - height) / 2;
  const Rect wanted{left, top, right, top + height};
  // Moved when the rectangle differs, so typing that does not change the size causes no extra
  // repaint.
  if (plat::ui::window_rect_in_parent(edit) != wanted) plat::ui::move_window(edit, wanted, true);
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::string VTessarkCtrl::BuildColumnText(SItemInfo* node) {
  // Turns the type's column template into the node's cell texts, joined by zero characters.
  // Semicolons end columns, quoted parts are copied, the four keywords below have their own
  // handling, and other text is the key of a stored value. For DATE;Size" kB" the result is the
  // date, a zero character, then the value of Size followed by " kB".
  std::string out;
  if (node == nullptr || node->type == nullptr) return out;
  const std::string& tmpl = node->type->GetInformation();
  size_t i = 0;
  const auto ends = [&] {
    // Each semicolon in a run adds its own separator, so empty columns stay in place and later
    // texts do not slip to the left.
    while (i < tmpl.size() && tmpl[i] == ';') {
      out += '\0';
      ++i;
    }
  };
  const auto argument = [&]() {
    std::string arg;
    // The bracketed part after a keyword is optional and gives an empty string when absent. If the
    // closing bracket is missing, the rest of the template is taken as the argument.
    if (i < tmpl.size() && tmpl[i] == '(') {
      const size_t close = tmpl.find(')', i);
      if (close == std::string::npos) {
        arg = tmpl.substr(i + 1);
        i = tmpl.size();
      } else {
        arg = tmpl.substr(i + 1, close - i - 1);
        i = close + 1;
      }
    }
    return arg;
  };
  bool literal = false;
  while (i < tmpl.size()) {
    const char c = tmpl[i];
    if (c == '"') {
      literal = !literal;
      ++i;
      continue;
    }
    if (literal) {
      out += c;
      ++i;
      continue;
    }
    const std::string_view rest(tmpl.data() + i, tmpl.size() - i);
    if (c == ';') {
      ends();
      continue;
    }
    if (rest.starts_with("DATE")) {
      i += 4;
      argument();
      // A time of 0 stands for not read yet, so it is fetched the first time a date column needs
      // it.
      if (node->creationTime == 0) m_db.UpdateNodeTime(node);
      out += VHierarchyDatabase::FormatNodeDate(node->creationTime);
      ends();
    } else if (rest.starts_with("CHILDCOUNT")) {
      i += 10;
      const std::string arg = argument();
      const VTessarkNode* type = m_db.FindNodeType(arg);
      const int32_t count = GetChildCount(node, type);
      const std::string& name = type->GetType();
      const std::string& short_name = type->GetShortName();
      char buffer[160];
      if (count == 1) {
        std::snprintf(buffer, sizeof buffer, "%d %s", count, name.c_str());
      } else if (count == -1) {
        std::snprintf(buffer, sizeof buffer, "? %s", short_name.c_str());
      } else {
        std::snprintf(buffer, sizeof buffer, "%d %s", count, short_name.c_str());
      }
      out += buffer;
      ends();
    } else if (rest.starts_with("NOINFO")) {
      i += 6;
      argument();
      // DrawTreeRow takes a single space as a cell with nothing to draw.
      out += ' ';
      ends();
    } else if (rest.starts_with("CHILDFILES")) {
      i += 10;
      argument();
      out += kChildFiles;
      out += m_db.GetNodeFileStatus(node);
      ends();
    } else {
      // A discrete data reference, up to a quoted suffix or the column's end.
      size_t end = i;
      while (end < tmpl.size() && tmpl[end] != ';' && tmpl[end] != '"') ++end;
      const std::string key = tmpl.substr(i, end - i);
      i = end;
      // The cell shows what the node holds: a value never stored shows nothing, not the first
      // of the allowed values.
      VTessarkVariant value;
      const bool found =
          m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), node, value, key, {}, {}, false, true,
                                  VHierarchyDatabase::Unstored::kNothing) != 0;
      std::string text = found ? (value.type == VTessarkVariant::VT_DATE
                                      ? VHierarchyDatabase::FormatNodeDate(value.number)
                                      : value.ToText())
                               : std::string();
      // A cell has one line, so a longer text is cut at its first line break: "ab\r\ncd" is shown
      // as "ab...".
      const size_t crlf = text.find("\r\n");
      if (crlf != std::string::npos) text = text.substr(0, crlf) + "...";
      if (i < tmpl.size() && tmpl[i] == '"') {
        const size_t close = tmpl.find('"', i + 1);
        const std::string suffix =
            tmpl.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        // The suffix is added even when no value was found, so such a cell shows the suffix alone.
        out += text + suffix;
        i = close == std::string::npos ? tmpl.size() : close + 1;
      } else if (found) {
        out += text;
      }
      // Whatever else stands in the column after a reference and its suffix is skipped. Without a
      // further semicolon this was the last column.
      const size_t next = tmpl.find(';', i);
      if (next == std::string::npos) break;
      i = next;
      ends();
    }
  }
  return out;
}

const std::string& VTessarkCtrl::ColumnTextOf(SItemInfo* node) {
  // The text is cached under the node's id, since a row is painted far more often than its data
  // changes. An empty entry counts as missing and is built again. The reference returned stays
  // good while other nodes are added, until this entry itself is removed.
  auto [at, added] = m_columnText.try_emplace(node->id);
  if (added || at->second.empty()) {
    at->second = BuildColumnText(node);
    // A node with no text gets a space, because an empty string would be rebuilt at every paint.
    if (at->second.empty()) at->second = " ";
  }
  return at->second;
}

// Chooses the type whose titles the header shows: the caret node's, else that of the second item
// at the root level, else the database root's. When that gives no type, or the default one, the
// first node type is used.
const VTessarkNode* VTessarkCtrl::HeaderType() const {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return nullptr;
  SItemInfo* subject = NodeOfItem(GetCaretItem());
  if (subject == nullptr) {
    const Item first = tree->next(ctl::tvi::kRoot, ctl::tvgn::kChild);
    subject = NodeOfItem(tree->next(first, ctl::tvgn::kNext));
  }
  if (subject == nullptr) subject = m_db.GetRoot();
  if (subject != nullptr && subject->type != nullptr && subject->type != m_db.GetDefaultNodeType())
    return subject->type;
  // The database root is of no type of the hierarchy: its header describes the nodes at the top
  // level, of the first node type.
  const VTessarkNode* first = m_db.GetNodeType(1);
  return first != nullptr ? first : (subject != nullptr ? subject->type : nullptr);
}

void VTessarkCtrl::DrawTreeRow(ctl::CustomDrawRequest& request) {
  if (request.dc == nullptr) return;
  gfx::DeviceContext& dc = *request.dc;
  ctl::TreeView* tree = Tree();
  const Item item = request.item_spec;
  const Rect row = request.rect;
  // Rows wholly above or below the area being painted are left out.
  if (row.bottom <= m_bounds.top || row.top >= m_bounds.bottom) return;
  if (m_fontChanged) {
    // Rows follow the control's font: its text height and a pixel above and below.
    dc.select_font(m_font ? *m_font : gfx::Font());
    const int32_t height = dc.text_metrics().height + 2;
    // Cleared before the height is sent, so a repaint caused by that message does not measure and
    // send again. The measuring is done here because it needs a device context.
    m_fontChanged = false;
    if (height != tree->item_height()) {
      plat::ui::send_message(m_window, ctl::tvm::kSetItemHeight, static_cast<WParam>(height), 0);
      if (m_rowHeight != 0) m_rowHeight = height;
    }
  }
  // There is no separate header window: the item in the top row is painted as the header and its
  // own name is not shown. This is why the notification code keeps selected and expanded items out
  // of that row.
  const bool header = row.top == 0;
  SItemInfo* node = NodeOfItem(item);
  std::vector<std::string> cells;
  if (header) {
    // The grid, the header redraw and later font changes rely on this height; it stays 0 until a
    // header has been drawn.
    m_rowHeight = row.height();
    if (const VTessarkNode* type = HeaderType())
      cells = SplitColumns(type->GetInformationHeader(), ';');
    for (std::string& title : cells)
      if (title.empty()) title = " ";
  } else if (node != nullptr && node != m_topNode) {
    if (!node->archive.empty()) {
      cells = SplitColumns(ColumnTextOf(node), '\0');
      // An archived node shows its archive in the first data column in place of the usual text; a
      // lone "*" adds no name.
      cells[0] = node->archive == "*" ? "Archived " : "Archived " + node->archive;
    } else {
      cells = SplitColumns(ColumnTextOf(node), '\0');
    }
  }

  // Colours.
  const bool active = !header && item == m_activeItem && item != 0;
  const bool caret = item == GetCaretItem() && item != 0;
  const bool multi =
      std::find(m_multiSelection.begin(), m_multiSelection.end(), item) != m_multiSelection.end();
  // Two separate colours: fill covers the entire row and is set for the active item, while
  // text_back lies behind the name alone. An active caret row is navy throughout; a caret that is
  // not active has just its name on navy.
  std::optional<plat::Color> fill;
  plat::Color text_back = kWhite;
  plat::Color text_colour = m_textColour;
  if (active) {
    fill = caret ? kNavy : kSilver;
    text_back = caret ? kNavy : (multi ? kGrey : kSilver);
    if (caret) text_colour = kWhite;
  } else if (caret && !header) {
    text_back = kNavy;
    text_colour = kWhite;
  } else if (!m_multiSelection.empty() && multi && !header) {
    text_back = kGrey;
    text_colour = kWhite;
  }

  // Font.
  gfx::Font font = m_font ? *m_font : gfx::Font();
  if (header) {
    font.weight = 900;
  } else if (node != nullptr && node->type != nullptr) {
    if (node->type->IsBold()) font.weight = 900;
    font.underline = node->type->IsUnderlined();
    font.italic = node->type->IsItalic();
  }
  dc.select_font(font);
  dc.set_bk_mode(gfx::BkMode::Transparent);

  const int32_t tree_right = m_db.GetColumnWidth(0);
  const plat::Color face = gfx::system_color(gfx::sys_color::BtnFace);
  // Data columns.
  int32_t x = tree_right - m_columnScroll;
  const int32_t columns = m_db.GetWidestInformation();
  for (int32_t c = 1; c <= columns; ++c) {
    const int32_t width = m_db.GetColumnWidth(static_cast<size_t>(c));
    const Rect cell{x, row.top, x + width, row.bottom};
    x += width;
    // The cell lies wholly under the tree column. x has already moved on, so the next column is
    // still placed correctly.
    if (cell.right <= tree_right) continue;
    Rect visible = cell;
    // The background starts at the tree column's edge. With that edge at 200 and a scroll of 30, a
    // first cell of 80 spans 170 to 250 and is filled from 200. Its text still begins at 170, and
    // the tree column painted later covers the part on the left.
    visible.left = std::max(visible.left, tree_right);
    if (header) {
      dc.fill_solid_rect(visible, face);
      RaisedFrame(dc, visible);
    } else if (fill) {
      dc.fill_solid_rect(visible, *fill);
    }
    const size_t index = static_cast<size_t>(c - 1);
    // Tested after the background is painted, so rows with fewer texts than the widest type still
    // get their header face or active fill to the right edge.
    if (index >= cells.size()) continue;
    const std::string& text = cells[index];
    if (text.empty() || text == " ") continue;
    // A data cell keeps the control's text colour unless its row is filled behind it.
    dc.set_text_color(header || !fill ? m_textColour : text_colour);
    if (header) {
      if (text == "NOINFO") continue;
      Rect r{cell.left + 2, cell.top + 1, cell.right, cell.bottom};
      dc.draw_text(Fitted(dc, text, width - 3), r,
                   gfx::draw_text_flag::Left | gfx::draw_text_flag::SingleLine |
                       gfx::draw_text_flag::NoPrefix);
    } else if (text.starts_with(kChildFiles)) {
      const std::string_view pairs = std::string_view(text).substr(kChildFiles.size());
      int32_t icon_x = cell.left;
      const int32_t icon_width = m_fileSymbols ? m_fileSymbols->image_size().cx : 16;
      const int32_t icon_height = m_fileSymbols ? m_fileSymbols->image_size().cy : 16;
      for (size_t p = 0; p + 1 < pairs.size(); p += 2) {
        // Both bytes are stored with 128 added, so a zero is not written as the zero character
        // that separates columns.
        const int32_t icon = static_cast<unsigned char>(pairs[p]) - 128;
        const int32_t mask = static_cast<unsigned char>(pairs[p + 1]) - 128;
        // No bits set leaves one blank slot, so the icons after it keep their places.
        if (mask == 0) {
          icon_x += icon_width + 2;
          continue;
        }
        for (int32_t bit = 0; bit < 8; ++bit) {
          // Each set bit takes one slot and picks the overlay: a mask of 5 draws the icon twice,
          // with overlays 0 and 2. An icon left of the tree column's edge is not drawn but still
          // uses its slot.
          if (!(mask & (1 << bit))) continue;
          if (m_fileSymbols && icon_x >= tree_right)
            m_fileSymbols->draw(dc, icon, {icon_x, row.top + (row.height() - icon_height) / 2 + 1},
                                gfx::image_draw::Transparent | gfx::image_draw::overlay(bit));
          icon_x += icon_width + 2;
        }
      }
    } else {
      Rect r = cell;
      dc.draw_text(Fitted(dc, text, width - 1), r,
                   gfx::draw_text_flag::Left | gfx::draw_text_flag::VCenter |
                       gfx::draw_text_flag::SingleLine | gfx::draw_text_flag::NoPrefix);
    }
  }

  // Tree column.
  const Rect tree_cell{row.left, row.top, tree_right, row.bottom};
  if (header) {
    dc.fill_solid_rect(tree_cell, face);
    RaisedFrame(dc, tree_cell);
    // The tree view goes on using this device context, so the control's plain font is put back
    // before each return that follows the cell drawing.
    dc.select_font(m_font ? *m_font : gfx::Font());
    return;
  }
  // Painted after the data cells on purpose: it covers what scrolled cells have drawn to the left
  // of the border.
  dc.fill_solid_rect(tree_cell, fill.value_or(kWhite));
  if (node == nullptr || node == m_topNode) {
    dc.select_font(m_font ? *m_font : gfx::Font());
    return;
  }
  const int32_t level = std::max(request.level, 0);
  const int32_t middle = row.top + row.height() / 2;
  // Lines of the ancestors that have later siblings, then the item's own.
  Item ancestor = tree->next(item, ctl::tvgn::kParent);
  // Moves up one ancestor per level to the left. For a row at level 2 the parent's line is at x 28
  // and the grandparent's at 9, and each is drawn just when that ancestor has a sibling further
  // down to connect to.
  for (int32_t l = level - 1; l >= 0 && ancestor != 0; --l) {
    if (tree->next(ancestor, ctl::tvgn::kNext) != 0)
      dc.fill_solid_rect({l * kIndent + 9, row.top, l * kIndent + 10, row.bottom}, kGrey);
    ancestor = tree->next(ancestor, ctl::tvgn::kParent);
  }
  const int32_t slot = level * kIndent;
  const bool has_next = tree->next(item, ctl::tvgn::kNext) != 0;
  // With a later sibling the line goes on to the next row; for the last child it stops at the
  // branch to the icon and forms a corner.
  dc.fill_solid_rect({slot + 9, row.top, slot + 10, has_next ? row.bottom : middle + 3}, kGrey);
  dc.fill_solid_rect({slot + 9, middle + 2, slot + kIndent, middle + 3}, kGrey);
  if (node->childState == SItemInfo::kHasChildren) {
    const Rect box{slot + 5, middle - 2 - 4, slot + 14, middle - 2 + 5};
    dc.fill_solid_rect(box, kWhite);
    dc.frame_rect(box, gfx::Brush::solid(kGrey));
    dc.fill_solid_rect({slot + 7, box.top + 4, slot + 12, box.top + 5}, kBlack);
    // The horizontal stroke is there in both states; the vertical one makes it a plus while the
    // node is closed.
    if (!(tree->state(item) & ctl::tvis::kExpanded))
      dc.fill_solid_rect({slot + 9, box.top + 2, slot + 10, box.bottom - 2}, kBlack);
  }
  if (m_nodeSymbols) {
    // The archive overlay wins over the mark when a node has both.
    const int32_t overlay = !node->archive.empty() ? 2 : (node->mark ? 1 : 0);
    const int32_t image = node->type != nullptr ? node->type->GetImageIndex() : 0;
    m_nodeSymbols->draw(
        dc, image,
        {slot + kIndent, row.top + (row.height() - m_nodeSymbols->image_size().cy) / 2 + 1},
        gfx::image_draw::Transparent | gfx::image_draw::overlay(overlay));
  }
  // While the name is being edited the box lies over it, and a name drawn underneath could show
  // beside it.
  if (item != m_editedItem || tree->edit_window() == plat::kNullHandle) {
    const std::string name = tree->text(item);
    dc.set_text_color(text_colour);
    Rect label{slot + 36, row.top, tree_right, row.bottom};
    if (label.right > label.left) {
      // The highlight is as wide as the text plus 2 pixels and is cut off at the tree column's
      // border.
      const int32_t width = std::min(dc.text_extent(name).cx + 2, label.width());
      dc.fill_solid_rect({label.left, label.top, label.left + width, label.bottom}, text_back);
      dc.draw_text(name, label,
                   gfx::draw_text_flag::Left | gfx::draw_text_flag::VCenter |
                       gfx::draw_text_flag::SingleLine | gfx::draw_text_flag::NoPrefix);
    }
  }
  dc.select_font(m_font ? *m_font : gfx::Font());
}

void VTessarkCtrl::DrawGrid(gfx::DeviceContext& dc, const Rect& bounds) {
  // No header row has been drawn yet, as in an empty tree, so there is no grid to align. Returning
  // here also keeps the loop at the end from stepping by 0 for ever.
  if (m_rowHeight == 0) {
    dc.fill_solid_rect(bounds, kSilver);
    return;
  }
  const std::vector<int32_t> edges = ColumnEdges(m_db, m_db.GetWidestInformation(), m_columnScroll);
  for (size_t i = 0; i < edges.size(); ++i) {
    const int32_t x = edges[i] - 1;
    if (i > 0 && x < edges[0]) continue;
    dc.fill_solid_rect({x, bounds.top + m_rowHeight, x + 1, bounds.bottom}, kGrid);
  }
  // The first line is at the bottom of the first node row, as the header has its own frame. With
  // rows of 18 the lines are at 36, 54 and so on.
  for (int32_t y = 2 * m_rowHeight; y < bounds.bottom; y += m_rowHeight)
    dc.fill_solid_rect({bounds.left, y, bounds.right, y + 1}, kGrid);
}

// ---------------------------------------------------------------------------------------------
// The shortcut menu

std::unique_ptr<plat::menu::Menu> VTessarkCtrl::BuildShortcutMenu() {
  namespace mf = plat::menu;
  auto menu = std::make_unique<plat::menu::Menu>();
  SItemInfo* node = NodeOfItem(GetCaretItem());
  // The top node counts as no node, so it gets neither child types nor the entries that need a
  // real node.
  if (node == m_topNode) node = nullptr;
  // New: the caret node's child types, then always the first type.
  auto new_menu = std::make_unique<plat::menu::Menu>();
  bool added = false;
  if (node != nullptr && node->type != nullptr) {
    for (const std::string& child : SplitColumns(node->type->GetChildNodes(), ',')) {
      int32_t index = 0;
      if (std::sscanf(child.c_str(), "%d", &index) != 1) continue;
      const VTessarkNode* type = m_db.GetNodeType(index);
      if (type == nullptr) continue;
      const std::string name = type->GetType();
      if (name == "Subsession") continue;
      if (m_captureHost && type->GetStereotype() == "TRIAL") continue;
      // The type's number is carried in the command: type 3 is sent as kCmdNewBase + 3.
      new_menu->append(mf::kString, kCmdNewBase + static_cast<uint32_t>(index), name);
      added = true;
    }
  }
  if (added) new_menu->append(mf::kSeparator);
  if (const VTessarkNode* first = m_db.GetNodeType(1))
    new_menu->append(mf::kString, kCmdNewBase + 1, first->GetType());
  menu->append_popup(mf::kPopup, std::move(new_menu), "New");
  menu->append(mf::kString, kCmdOpen, "Open");
  // Edit and Delete File become the node's data and file entries when its type names data
  // sections; otherwise they stand greyed, with nothing to act on.
  menu->append(mf::kString, kCmdEdit, "Edit");
  menu->append(mf::kString, kCmdDeleteFile, "Delete File");
  menu->append(mf::kSeparator);
  menu->append(mf::kString | (node != nullptr && node->mark ? mf::kChecked : 0), kCmdMark,
               "Mark Node(s)\tSPACE");
  menu->append(mf::kString, kCmdClearMarks, "Clear Marks");
  menu->append(mf::kString, kCmdRefresh, "Refresh\tF5");
  menu->append(mf::kSeparator);
  menu->append(mf::kString, kCmdRename, "Rename");
  menu->append(mf::kSeparator);
  auto import_from = std::make_unique<plat::menu::Menu>();
  import_from->append(mf::kString, kCmdImportNode, "Tessark Node");
  import_from->append(mf::kString, kCmdAutoImport, "Auto Import");
  import_from->append(mf::kString, kCmdImportZip, "Zip");
  menu->append_popup(mf::kPopup, std::move(import_from), "Import From");
  auto export_to = std::make_unique<plat::menu::Menu>();
  export_to->append(mf::kString, kCmdExportExcel, "Excel");
  export_to->append(mf::kString, kCmdExportZip, "Zip");
  menu->append_popup(mf::kPopup, std::move(export_to), "Export To");
  menu->append(mf::kSeparator);
  menu->append(mf::kString, kCmdCut, "Cut Selected\tCtrl-x");
  menu->append(mf::kString, kCmdCopy, "Copy Selected\tCtrl-c");
  menu->append(mf::kString, kCmdDelete, "Delete Selected\tDEL");
  menu->append(mf::kString, kCmdPaste, "Paste\tCtrl-v");
  menu->append(mf::kSeparator);
  auto sort = std::make_unique<plat::menu::Menu>();
  sort->append(mf::kString, kCmdSortName, "Alphabetically");
  sort->append(mf::kString, kCmdSortOldest, "Time, Oldest First");
  sort->append(mf::kString, kCmdSortNewest, "Time, Newest First");
  menu->append_popup(mf::kPopup, std::move(sort), "Sort Nodes By");
  menu->append(mf::kSeparator);
  menu->append(mf::kString, kCmdFont, "Select Font...");
  menu->append(mf::kSeparator);
  menu->append(mf::kString, kCmdOpenDatabase, "Open Database...");
  AddFileActionMenus(*menu, node);
  if (node != nullptr) menu->set_default(kCmdOpen);
  if (node != nullptr && !node->archive.empty()) {
    menu->append(mf::kSeparator);
    menu->append(mf::kString, kCmdRestore, "Restore From Archive");
  }
  if (node != nullptr && node->type != nullptr && node->type->CreatesSesFile()) {
    menu->append(mf::kSeparator);
    menu->append(mf::kString, kCmdGenerateSes, "Generate SES");
  }
  // States as the commands report them.
  const auto apply = [this](auto& self, plat::menu::Menu& m) -> void {
    // Walks the finished menu and its submenus; the lambda is handed itself as an argument because
    // it cannot call itself by name. It must run last, so that entries added above for files,
    // archives and SES are covered too.
    for (int p = 0; p < m.count(); ++p) {
      if (plat::menu::Menu* sub = m.sub_menu(p)) {
        self(self, *sub);
        continue;
      }
      const uint32_t id = m.item_id(p);
      if (id == 0 || id == plat::menu::kNoItem) continue;
      CommandState state;
      // A command that reports no state keeps what it was given when it was appended, for example
      // the check on Mark.
      if (!OnCmdMsg(id, -1, &state) || !state.changed) continue;
      // Entries are set by position and not by id, because the first type can appear twice under
      // New with the same id.
      m.enable(static_cast<uint32_t>(p),
               mf::kByPosition | (state.enabled ? mf::kEnabled : mf::kGrayed));
      if (state.checked) m.check(static_cast<uint32_t>(p), mf::kByPosition | mf::kChecked);
    }
  };
  apply(apply, *menu);
  return menu;
}

void VTessarkCtrl::ShowShortcutMenu(Point screen) {
  std::unique_ptr<plat::menu::Menu> menu = BuildShortcutMenu();
  // The call returns when the menu closes and gives the chosen command, or 0 if it was dismissed.
  const uint32_t command = plat::prompt::track_popup_menu(*menu, 0, screen);
  if (command != 0) OnCmdMsg(command, 0);
}

// Handles a double click. On a data cell of the caret row it opens a file or asks the host to edit
// the value; otherwise it makes the caret item active and posts the menu's default command.
void VTessarkCtrl::DefaultCommand(Point point) {
  ctl::TreeView* tree = Tree();
  const ctl::TreeHitTest hit = tree->hit_test(point);
  const Item item = hit.item;
  if (item != 0 && item == GetCaretItem()) {
    SItemInfo* node = NodeOfItem(item);
    if (node != nullptr && node->type != nullptr && point.x >= m_db.GetColumnWidth(0)) {
      // A data cell: the key of the column under the point.
      const std::vector<int32_t> edges =
          ColumnEdges(m_db, m_db.GetWidestInformation(), m_columnScroll);
      // The same template that BuildColumnText reads, split at the same semicolons, so data column
      // c belongs to entry c - 1. A type can have fewer entries than there are columns, which the
      // test below allows for.
      std::vector<std::string> keys = SplitColumns(node->type->GetInformation(), ';');
      for (size_t c = 1; c < edges.size(); ++c) {
        if (point.x >= edges[c - 1] && point.x < edges[c] && c - 1 < keys.size()) {
          std::string key;
          bool literal = false;
          // Quoted literals are dropped to leave the bare key: Size" kB" becomes Size.
          for (char ch : keys[c - 1]) {
            if (ch == '"') {
              literal = !literal;
            } else if (!literal) {
              key += ch;
            }
          }
          if (key == "CHILDFILES") {
            // The width of one icon slot as DrawTreeRow lays them out. With 16 pixel icons a click
            // 40 pixels past the column's left edge gives 40 / 18 = 2 and posts kCmdOpenFileBase +
            // 3.
            const int32_t width = (m_fileSymbols ? m_fileSymbols->image_size().cx : 16) + 2;
            plat::ui::post_message(
                m_window, msg::kCommand,
                kCmdOpenFileBase + 1 + static_cast<uint32_t>((point.x - edges[c - 1]) / width), 0);
            return;
          }
          // A column that names no known value, such as a date or a child count, falls through to
          // the default command.
          if (!key.empty() && m_db.FindDiscreteDataForKey(key, {}) != nullptr) {
            FireEvent(kEventEditData,
                      {plat::com::Variant::from_int(static_cast<int32_t>(node->id)),
                       plat::com::Variant::from_text(key), plat::com::Variant::from_text(""),
                       plat::com::Variant::from_text("")});
            return;
          }
        }
      }
    }
    if (!SetActiveItem(item, false)) return;
  }
  // The menu is built for its default entry and is not shown. If it has none, Open is used.
  std::unique_ptr<plat::menu::Menu> menu = BuildShortcutMenu();
  uint32_t command = menu->default_item(false);
  if (command == plat::menu::kNoItem || command == 0) command = kCmdOpen;
  plat::ui::post_message(m_window, msg::kCommand, command, 0);
}
