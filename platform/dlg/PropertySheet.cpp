/*
 * Builds a tabbed dialog around the pages it is handed and moves between them. Pages are added
 * first, then do_modal sizes a template from them, and on_init_dialog fills the row of tabs and
 * shows the start page. Page changes come through set_active_page (code and keyboard) or through
 * the tab control's notifications, and both ways ask the old page, make the new one if needed, ask
 * it, and only then move active_. That index is the shared state: page lookup, focus order, OK and
 * Apply all start from it.
 */
#include "platform/dlg/PropertySheet.h"

#include <algorithm>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/TabControl.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::dlg {
namespace {

constexpr int32_t kMargin = 7;       // dialog units around the tab control
constexpr int32_t kTabsHeight = 14;  // dialog units taken by the row of tabs
constexpr int32_t kButtonWidth = 50;
constexpr int32_t kButtonHeight = 14;

}  // namespace

// A page without a template gets a tab with no text.
std::string PropertyPage::title() const {
  return dialog_template() ? dialog_template()->caption : std::string();
}

PropertySheet::PropertySheet(std::string caption, uint32_t id, Handle parent, int32_t start_page)
    : Dialog(res::DialogTemplate{}, parent), caption_(std::move(caption)), start_page_(start_page) {
  // The pages are not known yet, so this template carries only the id. build_template reads it
  // back through template_id() when the sheet opens.
  res::DialogTemplate t;
  t.id = id;
  set_template(t);
}

// The back pointer lets the page reach the Apply button in set_modified. Add pages before
// do_modal, which takes both the sheet's size and its tabs from this list.
void PropertySheet::add_page(PropertyPage& page) {
  page.sheet_ = this;
  pages_.push_back(&page);
}

// An index out of range gives null. active_page() relies on that while active_ is -1, before a
// page has been shown.
PropertyPage* PropertySheet::page(int32_t index) const {
  return index >= 0 && index < page_count() ? pages_[static_cast<size_t>(index)] : nullptr;
}

// Works in dialog units from the largest page outward. A largest page of 200 by 120 gives a tab
// control of 208 by 142, a sheet 222 wide, buttons at 156 and a height of 177.
res::DialogTemplate PropertySheet::build_template() const {
  // As large as the largest page, in the sheet's dialog units (the pages share the font).
  int32_t w = 100, h = 50;
  for (PropertyPage* p : pages_) {
    if (const res::DialogTemplate* t = p->dialog_template()) {
      w = std::max(w, t->rect.width());
      h = std::max(h, t->rect.height());
    }
  }
  res::DialogTemplate t;
  t.id = template_id();
  t.style = res::style::kPopup | res::style::kCaption | res::style::kSysMenu |
            res::style::kDialogModalFrame;
  t.caption = caption_;
  t.font = {8, "MS Sans Serif"};
  int32_t tab_w = w + 8, tab_h = h + kTabsHeight + 8;
  int32_t width = tab_w + 2 * kMargin;
  int32_t buttons_y = kMargin + tab_h + kMargin;
  t.rect = Rect{0, 0, width, buttons_y + kButtonHeight + kMargin};
  auto control = [](const char* cls, const char* text, int32_t id, uint32_t style, Rect r) {
    res::DialogControl c;
    c.class_name = cls;
    c.text = text;
    c.id = id;
    c.style = style | res::style::kVisible;
    c.rect = r;
    return c;
  };
  t.controls.push_back(control("SysTabControl32", "", kTabId,
                               res::style::kTabStop | res::style::kGroup,
                               Rect{kMargin, kMargin, kMargin + tab_w, kMargin + tab_h}));
  // Room is kept for three buttons and two gaps of 4, ending at the right margin. In a sheet 222
  // wide they start at 57, 111 and 165, and the last ends at 215. Without Apply its place stays
  // empty and the other two do not move.
  int32_t x = width - kMargin - 3 * kButtonWidth - 8;
  const std::pair<uint32_t, int32_t> buttons[] = {
      {kIdSheetOk, kIdOk}, {kIdSheetCancel, kIdCancel}, {kIdSheetApply, kApplyId}};
  for (const auto& [caption, id] : buttons) {
    if (id == kApplyId && !apply_button_) continue;
    std::string text = res::load_string(caption);
    uint32_t style = res::style::kTabStop |
                     (id == kIdOk ? res::style::kDefPushButton | res::style::kGroup : 0) |
                     (id == kApplyId ? res::style::kDisabled : 0);
    t.controls.push_back(control("Button", text.c_str(), id, style,
                                 Rect{x, buttons_y, x + kButtonWidth, buttons_y + kButtonHeight}));
    x += kButtonWidth + 4;
  }
  return t;
}

// The tab control gives its display area in its own coordinates, but a page is a child of the
// sheet, so the area is shifted by the tab control's position in the sheet. It is empty when the
// tab control cannot be found.
Rect PropertySheet::page_rect() const {
  Handle tab = item(kTabId);
  auto* control = dynamic_cast<ctl::TabControl*>(ctl::Control::from_handle(tab));
  if (!control) return {};
  Rect r = control->display_rect();
  Point origin = ui::map_point(tab, handle(), {0, 0});
  return r.translated(origin.x, origin.y);
}

// Returns -1 without opening anything when there are no pages, which on_init_dialog counts on when
// it clamps the start page.
int32_t PropertySheet::do_modal() {
  if (pages_.empty()) return -1;
  set_template(build_template());
  return Dialog::do_modal();
}

bool PropertySheet::on_init_dialog() {
  Handle tab = item(kTabId);
  for (int32_t i = 0; i < page_count(); ++i) {
    ctl::TabItem entry;
    entry.text = pages_[static_cast<size_t>(i)]->title();
    ui::send_message(tab, ctl::tcm::kInsertItem, static_cast<WParam>(i),
                     reinterpret_cast<LParam>(&entry));
  }
  int32_t start = std::clamp(start_page_, 0, page_count() - 1);
  // A sheet opened again still holds the index from last time. Without this reset, set_active_page
  // would take an equal start page as already shown and never make it.
  active_ = -1;
  // If the start page cannot be made or refuses to show, the first page is tried instead.
  if (!set_active_page(start)) set_active_page(0);
  return true;
}

bool PropertySheet::make_page(PropertyPage& page) {
  // Making a page leaves the focus where the person had it.
  Handle focus = ui::focus_window();
  page.set_parent(handle());
  // A page shows in the sheet as a plain child: its caption names its tab and takes no room, and
  // it has no frame of its own.
  if (const res::DialogTemplate* t = page.dialog_template()) {
    constexpr uint32_t kOwnFrame = res::style::kPopup | res::style::kCaption |
                                   res::style::kSysMenu | res::style::kThickFrame |
                                   res::style::kDialogModalFrame;
    if ((t->style & kOwnFrame) != 0 || !(t->style & res::style::kChild)) {
      res::DialogTemplate child = *t;
      child.style = (child.style & ~kOwnFrame) | res::style::kChild;
      page.set_template(child);
    }
  }
  // The style has to be changed before this call, since the window is made from the page's current
  // template.
  if (!page.create()) return false;
  ui::move_window(page.handle(), page_rect());
  if (ui::focus_window() != focus && ui::is_window(focus)) ui::set_focus(focus);
  return true;
}

// Nothing visible changes until both pages agree: a refusal by either, or a page that cannot be
// made, leaves the old page shown, active_ as it was and the tab unselected. The new page's
// on_set_active runs with its window already made but still hidden, and with active_ still naming
// the old page.
bool PropertySheet::set_active_page(int32_t index) {
  PropertyPage* next = page(index);
  if (!next || !handle()) return false;
  if (index == active_) return true;
  if (PropertyPage* current = active_page(); current && current->created()) {
    if (!current->on_kill_active()) return false;
  }
  if (!next->created() && !make_page(*next)) return false;
  if (!next->on_set_active()) return false;
  if (PropertyPage* current = active_page(); current && current->created()) {
    ui::show_window(current->handle(), ui::sw::kHide);
  }
  active_ = index;
  ui::show_window(next->handle(), ui::sw::kShowNA);
  ui::send_message(item(kTabId), ctl::tcm::kSetCurSel, static_cast<WParam>(index), 0);
  return true;
}

// Pages apply in tab order and stop at the first refusal, so those before it have already taken
// effect. If pages 0 and 2 were made and page 2 refuses, page 0 stays applied and the sheet turns
// to page 2.
bool PropertySheet::apply_all() {
  if (PropertyPage* current = active_page(); current && !current->on_kill_active()) return false;
  for (int32_t i = 0; i < page_count(); ++i) {
    PropertyPage* p = pages_[static_cast<size_t>(i)];
    if (!p->created()) continue;  // a page never shown has nothing to apply
    if (!p->on_apply()) {
      set_active_page(i);
      return false;
    }
  }
  return true;
}

void PropertySheet::on_ok() {
  if (apply_all()) end_dialog(kIdOk);
}

// Cancel does not ask the active page, so values that fail its check cannot keep the sheet open.
void PropertySheet::on_cancel() {
  for (PropertyPage* p : pages_) {
    if (p->created()) p->on_reset();
  }
  end_dialog(kIdCancel);
}

bool PropertySheet::on_command(uint32_t id, uint16_t code, Handle control) {
  if (static_cast<int32_t>(id) == kApplyId && code == ctl::bn::kClicked) {
    // Apply stays disabled until a page calls set_modified again. After a refusal it stays
    // enabled, so the person can correct the value and press it once more.
    if (apply_all()) ui::enable_window(item(kApplyId), false);
    return true;
  }
  return Dialog::on_command(id, code, control);
}

LResult PropertySheet::on_message(uint32_t message, WParam wparam, LParam lparam) {
  if (message == ui::msg::kNotify && static_cast<int32_t>(wparam) == kTabId) {
    const auto* header = reinterpret_cast<const ctl::NotifyHeader*>(lparam);
    if (header->code == ctl::tcn::kSelChanging) {
      // The page being left may refuse (its values do not check out).
      PropertyPage* current = active_page();
      // A result of 1 holds the tab where it is, and 0 lets the change go on to kSelChange.
      return current && current->created() && !current->on_kill_active() ? 1 : 0;
    }
    if (header->code == ctl::tcn::kSelChange) {
      auto wanted =
          static_cast<int32_t>(ui::send_message(item(kTabId), ctl::tcm::kGetCurSel, 0, 0));
      PropertyPage* current = active_page();
      // on_kill_active already ran for kSelChanging; show the new page without asking again.
      PropertyPage* next = page(wanted);
      if (!next) return 0;
      if (!next->created() && !make_page(*next)) return 0;
      if (!next->on_set_active()) {
        // The tab control has already moved to the wanted tab by now, so a refusal has to put its
        // selection back on the page still shown.
        ui::send_message(item(kTabId), ctl::tcm::kSetCurSel, static_cast<WParam>(active_), 0);
        return 0;
      }
      if (current && current->created()) ui::show_window(current->handle(), ui::sw::kHide);
      active_ = wanted;
      ui::show_window(next->handle(), ui::sw::kShowNA);
    }
    return 0;
  }
  return Dialog::on_message(message, wparam, lparam);
}

std::vector<Handle> PropertySheet::tab_sequence() const {
  // The shown page's controls come right after the row of tabs, whatever the windows' order.
  std::vector<Handle> all = Dialog::tab_sequence();
  PropertyPage* shown = active_page();
  if (!shown || !shown->created()) return all;
  std::vector<Handle> page, rest;
  // Both lists keep the order they came in. With tab, OK, Cancel and page controls A and B, the
  // result is tab, A, B, OK, Cancel.
  for (Handle h : all) (ui::is_child(shown->handle(), h) ? page : rest).push_back(h);
  Handle tab = item(kTabId);
  auto at = std::find(rest.begin(), rest.end(), tab);
  rest.insert(at == rest.end() ? rest.begin() : at + 1, page.begin(), page.end());
  return rest;
}

bool PropertySheet::dialog_message(const ui::Message& m) {
  if (handle() && m.message == ui::msg::kKeyDown && (ui::key_state(ui::vk::kControl) & 0x8000) &&
      (m.window == handle() || ui::is_child(handle(), m.window))) {
    bool shift = (ui::key_state(ui::vk::kShift) & 0x8000) != 0;
    int32_t step = 0;
    if (m.wparam == ui::vk::kTab)
      step = shift ? -1 : 1;
    else if (m.wparam == ui::vk::kNext)
      step = 1;
    else if (m.wparam == ui::vk::kPrior)
      step = -1;
    if (step != 0 && page_count() > 0) {
      PropertyPage* old = active_page();
      // Read before the switch, because afterwards the old page is hidden and no longer the active
      // one.
      bool focus_in_page = old && old->created() && ui::is_child(old->handle(), ui::focus_window());
      // The remainder of a negative number is negative in C++, so the count is added before the
      // second one. With three pages, going back from page 0 gives -1, then 2; going on from page
      // 2 gives 0.
      int32_t next = ((active_ + step) % page_count() + page_count()) % page_count();
      if (set_active_page(next) && focus_in_page) {
        // The focus leaves the hidden page for the first control of the one shown.
        Handle first = next_tab_item(item(kTabId), false);
        if (first && active_page() && ui::is_child(active_page()->handle(), first))
          goto_item(first);
        else
          goto_item(item(kTabId));
      }
      // The key is used up even when a page refused the change, so it does not also act as a plain
      // Tab or paging key.
      return true;
    }
  }
  return Dialog::dialog_message(m);
}

// Does nothing before the sheet's window exists or when the sheet was built without an Apply
// button.
void PropertyPage::set_modified(bool modified) {
  if (!sheet_ || !sheet_->handle()) return;
  if (Handle apply = ui::child_by_id(sheet_->handle(), PropertySheet::kApplyId))
    ui::enable_window(apply, modified);
}

}  // namespace plat::dlg
