/*
 * Runs a selection field and the pop-up list it drops, as two window classes over one set of
 * items. ComboBox owns the items, the current index and the heights; ComboList keeps only its
 * scrolling state and reaches back through combo() to draw rows and hand over a click. New
 * selections from messages, keys and clicks pass through select(), which brings the stored text,
 * the edit, the open list and, for user changes, the parent into line. show_list() creates the
 * pop-up on opening and destroys it on closing, so a null list_ is what closed means.
 */
#include "platform/ctl/ComboBox.h"

#include <cstring>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

namespace {
constexpr int32_t kButtonWidth = 17;
constexpr int32_t kFieldMargin = 6;  // field height over the item height: edge and padding
}  // namespace

ComboBox::ComboBox(Handle window) : Control(window) {}

uint32_t ComboBox::kind() const {
  uint32_t k = style() & cbs::kTypeMask;
  return k == 0 ? cbs::kDropDown : k;
}

ListOwnerDraw ComboBox::owner_draw() const {
  uint32_t s = style();
  ListOwnerDraw od;
  od.control_type = odt::kComboBox;
  od.control = handle();
  od.owner_draw = (s & (cbs::kOwnerDrawFixed | cbs::kOwnerDrawVariable)) != 0;
  od.variable = (s & cbs::kOwnerDrawVariable) != 0;
  od.has_strings = !od.owner_draw || (s & cbs::kHasStrings) != 0;
  od.sorted = (s & cbs::kSort) != 0;
  return od;
}

int32_t ComboBox::dialog_code() const {
  return dlgc::kWantArrows | dlgc::kWantChars | (edit_ ? dlgc::kHasSetSel : 0);
}

Rect ComboBox::field_rect() const {
  Rect c = ui::client_rect(handle());
  // With a client area 100 by 22 the field runs from 2 to 81 across and the button from 81 to 98,
  // both from 2 to 20 down, inside a two-pixel edge.
  return {c.left + 2, c.top + 2, c.right - 2 - kButtonWidth, c.bottom - 2};
}

Rect ComboBox::button_rect() const {
  Rect c = ui::client_rect(handle());
  return {c.right - 2 - kButtonWidth, c.top + 2, c.right - 2, c.bottom - 2};
}

void ComboBox::sync_text() {
  std::string text = items_.valid(current_) ? items_[current_].text : std::string();
  // default_proc() stores the text past this class's own kSetText handler, which without an edit
  // would look the text up, call select() and come back here without end.
  default_proc(ui::msg::kSetText, 0, reinterpret_cast<LParam>(text.c_str()));
  if (edit_) ui::send_message(edit_, ui::msg::kSetText, 0, reinterpret_cast<LParam>(text.c_str()));
}

void ComboBox::select(int32_t index, bool by_user) {
  current_ = items_.valid(index) ? index : -1;
  sync_text();
  invalidate();
  if (auto* list = dynamic_cast<ComboList*>(Control::from_handle(list_))) list->reveal(current_);
  if (by_user) notify_parent(cbn::kSelChange);
}

void ComboBox::show_list(bool show) {
  if (show == dropped()) return;
  if (show) {
    // Sent before the height is worked out, so items the parent adds in its handler are counted.
    notify_parent(cbn::kDropDown);
    Rect w = ui::window_rect(handle());
    // The list is as tall as its items need, but no taller than the dropped height leaves below
    // the field and no shorter than one row; the 2 is for the list's frame. With items 16 high, a
    // dropped height of 100 and a field of 22 there is room for 78: 3 items give 50, 10 items give
    // 78 and none gives 18.
    int32_t list_height = std::max(item_height_ + 2, std::min(dropped_height_ - field_height_,
                                                              items_.count() * item_height_ + 2));
    ui::WindowSpec window_spec;
    window_spec.class_name = "ComboLBox";
    window_spec.style = ui::ws::kPopup | ui::ws::kBorder;
    window_spec.ex_style = ui::ws::kExToolWindow;
    window_spec.rect = Rect{w.left, w.bottom, w.right, w.bottom + list_height};
    window_spec.parent = handle();
    list_ = ui::create_window(std::move(window_spec));
    if (list_) {
      // A pop-up's owner is the top-level window; the list finds its combo box here.
      ui::set_window_long(list_, ui::gwl::kUserData, static_cast<intptr_t>(handle()));
      if (auto* list = dynamic_cast<ComboList*>(Control::from_handle(list_)))
        list->reveal(current_);
      // kShowNA shows the pop-up without activating it; activation could take the focus from the
      // field, and kKillFocus closes the list.
      ui::show_window(list_, ui::sw::kShowNA);
    }
  } else {
    Handle list = list_;
    // Cleared before the window goes, so dropped() is already false for a message that arrives
    // during the destruction, and a nested show_list(false) returns at once.
    list_ = kNullHandle;
    ui::destroy_window(list);
    notify_parent(cbn::kCloseUp);
  }
  invalidate();
}

void ComboBox::choose(int32_t index) {
  // An invalid index, such as a click below the last item gives, keeps the selection but still
  // closes the list.
  if (items_.valid(index)) select(index, true);
  notify_parent(cbn::kSelEndOk);
  show_list(false);
}

int32_t ComboBox::list_item_from_point(Point p, int32_t top) const {
  if (p.y < 1) return -1;
  // The frame takes the first pixel, so rows start at y 1. With top 5 and items 16 high, y 40
  // gives 5 + 39 / 16 = 7.
  int32_t i = top + (p.y - 1) / item_height_;
  return items_.valid(i) ? i : -1;
}

void ComboBox::paint_list(gfx::DeviceContext& dc, const Rect& client, int32_t top) {
  dc.fill_solid_rect(client, gfx::system_color(gfx::sys_color::Window));
  ListOwnerDraw od = owner_draw();
  int32_t y = client.top + 1;
  for (int32_t i = std::max(top, 0); i < items_.count() && y < client.bottom; ++i) {
    Rect r{client.left + 1, y, client.right - 1, y + item_height_};
    items_.draw(od, dc, i, r, i == current_ ? ods::kSelected | ods::kFocus : 0, true);
    y = r.bottom;
  }
  dc.frame_rect(client, gfx::Brush::solid(gfx::system_color(gfx::sys_color::WindowFrame)));
}

LResult ComboBox::on_message(uint32_t message, WParam wparam, LParam lparam) {
  ListOwnerDraw od = owner_draw();
  // An owner-drawn list without strings takes the second parameter as the item's data.
  auto text_of = [&od](LParam l) {
    return l && od.has_strings ? std::string_view(reinterpret_cast<const char*>(l))
                               : std::string_view();
  };
  switch (message) {
    case ui::msg::kCreate: {
      // A template's scroll bars belong to the dropped list, which scrolls by itself: the field
      // shows none.
      ui::modify_style(handle(), ui::ws::kVScroll | ui::ws::kHScroll, 0);
      // The template's height is the dropped height; the window keeps the field's.
      dropped_height_ = ui::client_rect(handle()).height();
      item_height_ = 16;
      field_height_ = item_height_ + kFieldMargin;
      if (od.owner_draw) {
        // Both questions offer 16, and an answer of 0 falls back: the item to 16, the field to the
        // item's height. Answers of 0 for the field and 20 for the item give item_height_ 20 and
        // field_height_ 26.
        int32_t field = ListItems::measure(od, kNoItem, 0, item_height_);
        int32_t item = ListItems::measure(od, 0, 0, item_height_);
        if (item > 0) item_height_ = item;
        field_height_ = (field > 0 ? field : item_height_) + kFieldMargin;
      }
      Rect r = ui::window_rect_in_parent(handle());
      ui::move_window(handle(), Rect{r.left, r.top, r.right, r.top + field_height_});
      if (kind() != cbs::kDropDownList) {
        ui::WindowSpec window_spec;
        window_spec.class_name = "Edit";
        window_spec.style = ui::ws::kChild | ui::ws::kVisible | es::kAutoHScroll;
        window_spec.rect = field_rect();
        window_spec.parent = handle();
        window_spec.id = kEditId;
        edit_ = ui::create_window(std::move(window_spec));
      }
      return 0;
    }
    case ui::msg::kDestroy:
      if (list_) {
        Handle list = list_;
        list_ = kNullHandle;
        ui::destroy_window(list);
      }
      return 0;
    case ui::msg::kCommand:
      // The edit in the field.
      if (edit_ && static_cast<Handle>(lparam) == edit_) {
        uint16_t code = ui::high_word(wparam);
        if (code == en::kChange) {
          std::string text = ui::window_text(edit_);
          // Copies the edit's text to the window's own before the parent hears kEditChange, so a
          // handler that reads it gets the new text.
          default_proc(ui::msg::kSetText, 0, reinterpret_cast<LParam>(text.c_str()));
          notify_parent(cbn::kEditChange);
        } else if (code == en::kUpdate) {
          notify_parent(cbn::kEditUpdate);
        }
      }
      return 0;
    case ui::msg::kSetText: {
      if (edit_) {
        ui::send_message(edit_, ui::msg::kSetText, 0, lparam);
        return default_proc(message, wparam, lparam);
      }
      // Without an edit the text can only be that of an item: a match is selected without telling
      // the parent, and no match leaves the selection as it is.
      int32_t i = items_.find(text_of(lparam), -1, true);
      if (i < 0) return kCbErr;
      select(i, false);
      return 1;
    }
    case cb::kAddString: {
      int32_t i = items_.add(od, text_of(lparam), static_cast<uintptr_t>(lparam));
      // Keeps the same item selected when the new one lands at or above it: with current_ 2 and i
      // 1, current_ becomes 3.
      if (current_ >= i) ++current_;
      if (list_) ui::invalidate_rect(list_, nullptr, true);
      return i;
    }
    case cb::kInsertString: {
      int32_t i = items_.insert(od, static_cast<int32_t>(static_cast<intptr_t>(wparam)),
                                text_of(lparam), static_cast<uintptr_t>(lparam));
      if (i < 0) return kCbErr;
      if (current_ >= i) ++current_;
      return i;
    }
    case cb::kDeleteString: {
      auto i = static_cast<int32_t>(wparam);
      if (!items_.erase(i)) return kCbErr;
      // Deleting the selected item clears the selection and the field's text; deleting one above
      // it shifts the index, so current_ 3 becomes 2 when item 1 goes.
      if (current_ == i)
        select(-1, false);
      else if (current_ > i)
        --current_;
      invalidate();
      return items_.count();
    }
    case cb::kResetContent:
      items_.clear();
      select(-1, false);
      return 0;
    case cb::kGetCount:
      return items_.count();
    case cb::kGetCurSel:
      return current_;
    case cb::kSetCurSel: {
      auto i = static_cast<int32_t>(static_cast<intptr_t>(wparam));
      select(i, false);
      return items_.valid(i) ? i : kCbErr;
    }
    case cb::kGetLbText:
      return items_.copy_text(od, static_cast<int32_t>(wparam), lparam);
    case cb::kGetLbTextLen:
      return items_.text_length(od, static_cast<int32_t>(wparam));
    case cb::kGetItemData:
      return items_.item_data(static_cast<int32_t>(wparam));
    case cb::kSetItemData:
      return items_.set_item_data(static_cast<int32_t>(wparam), static_cast<uintptr_t>(lparam));
    case cb::kFindString:
    case cb::kFindStringExact:
      return items_.find_item(od, lparam, static_cast<int32_t>(static_cast<intptr_t>(wparam)),
                              message == cb::kFindStringExact);
    case cb::kSelectString: {
      auto start = static_cast<int32_t>(static_cast<intptr_t>(wparam));
      int32_t i = items_.find_item(od, lparam, start, false);
      if (i < 0) return kCbErr;
      select(i, false);
      return i;
    }
    case cb::kShowDropDown:
      show_list(wparam != 0);
      return 1;
    case cb::kGetDroppedState:
      return dropped() ? 1 : 0;
    case cb::kGetItemHeight:
      return static_cast<intptr_t>(wparam) == -1 ? field_height_ - kFieldMargin : item_height_;
    case cb::kSetItemHeight: {
      auto h = static_cast<int32_t>(lparam);
      if (h <= 0 || h > 255) return kCbErr;
      // A first parameter of -1 means the field, whose height also sets the window's; any other
      // value sets the one height shared by all items, whichever index it names.
      if (static_cast<intptr_t>(wparam) == -1) {
        field_height_ = h + kFieldMargin;
        Rect r = ui::window_rect_in_parent(handle());
        ui::move_window(handle(), Rect{r.left, r.top, r.right, r.top + field_height_});
      } else {
        item_height_ = h;
      }
      return 0;
    }
    case cb::kLimitText:
      if (edit_) ui::send_message(edit_, em::kLimitText, wparam, 0);
      return 1;
    case cb::kGetEditSel:
      return edit_ ? ui::send_message(edit_, em::kGetSel, wparam, lparam) : kCbErr;
    case cb::kSetEditSel:
      if (!edit_) return kCbErr;
      // The start comes in the low word and the end in the high word. Going through int16_t keeps
      // the sign, so 0xFFFF reaches the edit as -1 and not as 65535.
      ui::send_message(
          edit_, em::kSetSel,
          static_cast<WParam>(static_cast<int16_t>(ui::low_word(static_cast<uintptr_t>(lparam)))),
          static_cast<int16_t>(ui::high_word(static_cast<uintptr_t>(lparam))));
      return 1;
    case ui::msg::kLButtonDown:
      ui::set_focus(edit_ ? edit_ : handle());
      // A drop-down list toggles from a click anywhere in it; with an edit, only the arrow button
      // does.
      if (kind() == cbs::kDropDownList || button_rect().contains(ui::point_of(lparam)))
        show_list(!dropped());
      return 0;
    case ui::msg::kSetFocus:
      if (edit_) ui::set_focus(edit_);
      invalidate();
      notify_parent(cbn::kSetFocus);
      return 0;
    case ui::msg::kKillFocus:
      invalidate();
      if (list_) show_list(false);
      notify_parent(cbn::kKillFocus);
      return 0;
    case ui::msg::kGetDlgCode: {
      // While the list is dropped, Enter and Escape close the list (taking or leaving its
      // choice); they reach the dialog only once it is closed.
      int32_t code = dialog_code();
      const auto* m = reinterpret_cast<const ui::Message*>(lparam);
      if (dropped() && m != nullptr && m->message == ui::msg::kKeyDown &&
          (m->wparam == ui::vk::kEscape || m->wparam == ui::vk::kReturn))
        code |= dlgc::kWantAllKeys;
      return code;
    }
    case ui::msg::kMouseWheel:
      // The wheel turns the dropped list.
      return list_ ? ui::send_message(list_, message, wparam, lparam) : 0;
    case ui::msg::kKeyDown:
    case ui::msg::kSysKeyDown: {
      bool alt = message == ui::msg::kSysKeyDown;
      if (wparam == ui::vk::kF1 + 3 ||
          (alt && (wparam == ui::vk::kDown || wparam == ui::vk::kUp))) {
        show_list(!dropped());
        return 0;
      }
      if (dropped() && wparam == ui::vk::kReturn) {
        choose(current_);
        return 0;
      }
      if (dropped() && wparam == ui::vk::kEscape) {
        notify_parent(cbn::kSelEndCancel);
        show_list(false);
        return 0;
      }
      // The ends hold: Down on an empty list gives min(0, -1) = -1, so nothing changes, and Up
      // with no selection picks item 0. Other keys pressed with Alt go on to default_proc(), which
      // handles the system's key combinations.
      int32_t i = current_;
      if (wparam == ui::vk::kDown)
        i = std::min(current_ + 1, items_.count() - 1);
      else if (wparam == ui::vk::kUp)
        i = std::max(current_ - 1, 0);
      else
        return alt ? default_proc(message, wparam, lparam) : 0;
      if (i != current_ && items_.valid(i)) select(i, true);
      return 0;
    }
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void ComboBox::paint(gfx::DeviceContext& dc) {
  Rect c = ui::client_rect(handle());
  bool enabled = ui::is_window_enabled(handle());
  dc.fill_solid_rect(c,
                     gfx::system_color(enabled ? gfx::sys_color::Window : gfx::sys_color::BtnFace));
  Rect edge = c;
  dc.draw_edge(edge, gfx::edge::Sunken, gfx::edge_side::Rect | gfx::edge_side::Adjust);
  // An edit shows the text itself, so the field is drawn only without one. It loses its highlight
  // while the list is open, where paint_list() marks the current item instead.
  if (!edit_) {
    bool focused = ui::focus_window() == handle();
    uint32_t state =
        ods::kComboBoxEdit | (focused && !dropped() ? ods::kSelected | ods::kFocus : 0);
    items_.draw(owner_draw(), dc, current_, field_rect(), state, enabled);
  }
  Rect b = button_rect();
  dc.fill_solid_rect(b, gfx::system_color(gfx::sys_color::BtnFace));
  Rect be = b;
  dc.draw_edge(be, dropped() ? gfx::edge::Sunken : gfx::edge::Raised, gfx::edge_side::Rect);
  // The arrow: a small triangle pointing down.
  Color ink = gfx::system_color(enabled ? gfx::sys_color::BtnText : gfx::sys_color::GrayText);
  int32_t cx = b.left + b.width() / 2, cy = b.top + b.height() / 2 - 1;
  // Each row is two pixels narrower than the one above: 7, 5, 3 and then 1 wide, centred on cx.
  for (int32_t row = 0; row < 4; ++row) {
    dc.fill_solid_rect(Rect{cx - 3 + row, cy + row - 1, cx + 4 - row, cy + row}, ink);
  }
}

ComboBox* ComboList::combo() const {
  // show_list() stores this handle only after create_window() returns, so messages handled during
  // creation may find no combo box; callers test for null.
  auto owner = static_cast<Handle>(ui::window_long(handle(), ui::gwl::kUserData));
  return dynamic_cast<ComboBox*>(Control::from_handle(owner));
}

void ComboList::sync_layout() {
  ComboBox* c = combo();
  if (!c) return;
  // Two pixels go to the frame, and the two max calls rule out a division by 0 and an empty page.
  // A client area 76 high with items 16 high gives 74 / 16 = 4 rows.
  int32_t per_page =
      std::max((ui::client_rect(handle()).height() - 2) / std::max(c->item_height(), 1), 1);
  top_ = scroller_.update(c->items().count(), per_page, top_);
}

void ComboList::reveal(int32_t index) {
  sync_layout();
  int32_t top = index >= 0 ? scroller_.revealing(index, top_) : top_;
  if (top != top_) top_ = top;
  invalidate();
}

LResult ComboList::on_message(uint32_t message, WParam wparam, LParam lparam) {
  if (message == ui::msg::kLButtonDown || message == ui::msg::kLButtonUp) {
    if (message == ui::msg::kLButtonUp) {
      // The choice falls on the release, not the press. choose() ends by destroying this window,
      // so no member may be used after it.
      if (ComboBox* c = combo()) c->choose(c->list_item_from_point(ui::point_of(lparam), top_));
    }
    return 0;
  }
  // Keeps a click from activating the pop-up, which could move the focus and make kKillFocus close
  // the list before the release arrives.
  if (message == ui::msg::kMouseActivate) return ui::kMaNoActivate;
  if (message == ui::msg::kVScroll && static_cast<Handle>(lparam) == scroller_.bar()) {
    top_ = scroller_.scrolled(wparam, top_);
    invalidate();
    return 0;
  }
  if (message == ui::msg::kMouseWheel) {
    top_ = scroller_.wheeled(wparam, top_);
    invalidate();
    return 0;
  }
  return Control::on_message(message, wparam, lparam);
}

void ComboList::paint(gfx::DeviceContext& dc) {
  if (ComboBox* c = combo()) c->paint_list(dc, scroller_.view_rect(), top_);
}

}  // namespace plat::ctl
