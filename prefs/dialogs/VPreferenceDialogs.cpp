/*
 * Turns control messages into typed calls, so that a dialog passes a window handle and gets
 * strings, indexes and flags back. Combo and list box helpers share one path: IsCombo picks the
 * message set and Send delivers it. No state is kept here between calls; the controls hold it all.
 * Texts and records go to a control by address from locals of the helper, so they have to live
 * until Send returns. The button helpers swap a dialog's control for an owner-drawn one and later
 * route its draw requests.
 */
#include "prefs/dialogs/VPreferenceDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VCustomButton.h"

namespace prefs_dialogs {

namespace {

namespace ctl = plat::ctl;
using plat::ui::LParam;
using plat::ui::WParam;

// Whatever is not a ComboBox counts as a list box for the callers, because the cast gives null for
// it and they then choose the list box messages.
bool IsCombo(plat::Handle box) {
  return dynamic_cast<ctl::ComboBox*>(ctl::Control::from_handle(box)) != nullptr;
}

plat::ui::LResult Send(plat::Handle box, uint32_t message, WParam wparam = 0, LParam lparam = 0) {
  return plat::ui::send_message(box, message, wparam, lparam);
}

}  // namespace

plat::Handle MainWindow() {
  plat::fw::Application* app = plat::fw::Application::current();
  if (app == nullptr || app->main_frame() == nullptr) return plat::kNullHandle;
  return app->main_frame()->handle();
}

bool DrawOwnedButton(intptr_t draw_item, const std::function<VCustomButton*(plat::Handle)>& find) {
  if (draw_item == 0) return false;
  const auto* request = reinterpret_cast<const plat::ctl::DrawItemRequest*>(draw_item);
  VCustomButton* button = find(request->item_window);
  // False leaves the message unhandled, so that a caller such as VPropertyPage::on_message can
  // pass it on to its base class.
  if (button == nullptr || request->dc == nullptr) return false;
  button->Draw(*request->dc, request->item_rect);
  return true;
}

// Everything the button inherits is read while the old control still exists. If the button cannot
// be created, the old control stays in place and works as before.
bool AdoptControl(VCustomButton& button, plat::Handle control) {
  if (control == plat::kNullHandle) return false;
  const plat::Handle parent = plat::ui::parent_of(control);
  const auto id = static_cast<uint32_t>(plat::ui::window_id(control));
  const plat::Rect rect = plat::ui::window_rect_in_parent(control);
  const auto font = Send(control, plat::ui::msg::kGetFont);
  if (!button.Create(plat::ui::window_text(control), plat::ui::window_style(control), rect, parent,
                     id))
    return false;
  Send(button.handle(), plat::ui::msg::kSetFont, static_cast<WParam>(font), 0);
  // The button takes the control's place among its siblings, so the tab order stays.
  plat::ui::set_window_pos(
      button.handle(), control, rect,
      plat::ui::swp::kNoMove | plat::ui::swp::kNoSize | plat::ui::swp::kNoActivate);
  // This comes last because the control is the reference for the placement above. Until it is gone
  // two windows share one id, and VPropertyPage::FindButton relies on a lookup by id reaching the
  // button.
  plat::ui::destroy_window(control);
  return true;
}

std::string ControlText(plat::Handle control) {
  return control == plat::kNullHandle ? std::string() : plat::ui::window_text(control);
}

void ResetItems(plat::Handle box) {
  Send(box, IsCombo(box) ? ctl::cb::kResetContent : ctl::lb::kResetContent);
}

int32_t AddItem(plat::Handle box, std::string_view text) {
  // A string_view need not end in a zero, but the message passes only a pointer, so the copy
  // supplies the terminator.
  const std::string copy(text);
  return static_cast<int32_t>(Send(box, IsCombo(box) ? ctl::cb::kAddString : ctl::lb::kAddString, 0,
                                   reinterpret_cast<LParam>(copy.c_str())));
}

int32_t ItemCount(plat::Handle box) {
  const auto count = Send(box, IsCombo(box) ? ctl::cb::kGetCount : ctl::lb::kGetCount);
  // A negative answer becomes 0, so loops over the count simply do not run.
  return count < 0 ? 0 : static_cast<int32_t>(count);
}

std::string ItemText(plat::Handle box, int32_t index) {
  const bool combo = IsCombo(box);
  const auto length =
      Send(box, combo ? ctl::cb::kGetLbTextLen : ctl::lb::kGetTextLen, static_cast<WParam>(index));
  // A refused index gives an empty text, which a caller cannot tell from an item whose text is
  // empty.
  if (length < 0) return {};
  // The length leaves out the terminator: for "Left" it is 4, the buffer gets 5 characters, and
  // the resize below cuts it back to 4.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  Send(box, combo ? ctl::cb::kGetLbText : ctl::lb::kGetText, static_cast<WParam>(index),
       reinterpret_cast<LParam>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

int32_t ComboSelection(plat::Handle combo) {
  const auto current = Send(combo, ctl::cb::kGetCurSel);
  return current < 0 ? -1 : static_cast<int32_t>(current);
}

void SelectComboItem(plat::Handle combo, int32_t index) {
  Send(combo, ctl::cb::kSetCurSel, static_cast<WParam>(static_cast<intptr_t>(index)));
}

// The texts are compared here character by character, so case and length count: "Knee" matches
// neither "knee" nor "Knee 2". The first of several equal items wins, and an empty box gives -1.
int32_t FindItemExact(plat::Handle box, std::string_view text) {
  const int32_t count = ItemCount(box);
  for (int32_t i = 0; i < count; ++i) {
    if (ItemText(box, i) == text) return i;
  }
  return -1;
}

void PrepareReportList(plat::Handle list) {
  const uint32_t extended = ctl::lvs::kExFullRowSelect | ctl::lvs::kExGridLines;
  // The same bits go in as mask and as value, which switches these two styles on and leaves the
  // other extended styles alone.
  Send(list, ctl::lvm::kSetExtendedStyle, extended, extended);
}

void ResetReportList(plat::Handle list) {
  Send(list, ctl::lvm::kDeleteAllItems);
  // Deleting column 0 moves the next one into its place, so the index stays 0 until the list
  // answers that nothing was deleted.
  while (Send(list, ctl::lvm::kDeleteColumn, 0) != 0) {
  }
}

void AddColumn(plat::Handle list, int32_t index, const std::string& title, int32_t width,
               bool right_aligned) {
  // The record wants a pointer to writable text, which the const title cannot give.
  std::string text = title;
  ctl::ListColumn column;
  column.mask = ctl::lvcf::kFormat | ctl::lvcf::kWidth | ctl::lvcf::kText | ctl::lvcf::kSubItem;
  column.format = right_aligned ? ctl::lvcfmt::kRight : ctl::lvcfmt::kLeft;
  column.width = width;
  column.text = text.data();
  column.sub_item = index;
  Send(list, ctl::lvm::kInsertColumn, static_cast<WParam>(index),
       reinterpret_cast<LParam>(&column));
}

int32_t InsertRow(plat::Handle list, int32_t index, const std::vector<std::string>& cells,
                  intptr_t value) {
  std::string first = cells.empty() ? std::string() : cells.front();
  ctl::ListItemRecord record;
  record.mask = ctl::lvif::kText | ctl::lvif::kParam;
  record.item = index;
  record.text = first.data();
  record.param = value;
  // The row's further cells use the answered index rather than the requested one, so they stay
  // with their row wherever the list puts it.
  const auto row =
      static_cast<int32_t>(Send(list, ctl::lvm::kInsertItem, 0, reinterpret_cast<LParam>(&record)));
  if (row < 0) return row;
  // The first cell went in with the row itself. For the cells A, B and C, the insertion carries A,
  // and this loop sets B as sub-item 1 and C as sub-item 2.
  for (size_t column = 1; column < cells.size(); ++column) {
    std::string text = cells[column];
    ctl::ListItemRecord cell;
    cell.mask = ctl::lvif::kText;
    cell.item = row;
    cell.sub_item = static_cast<int32_t>(column);
    cell.text = text.data();
    Send(list, ctl::lvm::kSetItemText, static_cast<WParam>(row), reinterpret_cast<LParam>(&cell));
  }
  return row;
}

int32_t RowCount(plat::Handle list) {
  return static_cast<int32_t>(Send(list, ctl::lvm::kGetItemCount));
}

std::string RowText(plat::Handle list, int32_t row, int32_t column) {
  std::string text(512, '\0');
  ctl::ListItemRecord cell;
  cell.mask = ctl::lvif::kText;
  cell.item = row;
  cell.sub_item = column;
  cell.text = text.data();
  cell.text_max = static_cast<int32_t>(text.size());
  Send(list, ctl::lvm::kGetItemText, static_cast<WParam>(row), reinterpret_cast<LParam>(&cell));
  // Cuts the 512-character buffer at its first zero; otherwise the padding would stay in the
  // string and spoil comparisons. As the buffer starts zeroed, a cell that yields nothing gives an
  // empty string.
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

intptr_t RowValue(plat::Handle list, int32_t row) {
  ctl::ListItemRecord record;
  record.mask = ctl::lvif::kParam;
  record.item = row;
  // A row that cannot be read gives 0, the same answer as a row stored with the value 0.
  if (Send(list, ctl::lvm::kGetItem, 0, reinterpret_cast<LParam>(&record)) == 0) return 0;
  return record.param;
}

int32_t SelectedRow(plat::Handle list) {
  // The search starts at -1, before the first row, so row 0 is included.
  return static_cast<int32_t>(Send(list, ctl::lvm::kGetNextItem,
                                   static_cast<WParam>(static_cast<intptr_t>(-1)),
                                   ctl::lvni::kSelected));
}

void SelectRow(plat::Handle list, int32_t row) {
  ctl::ListItemRecord record;
  record.mask = ctl::lvif::kState;
  record.state = ctl::lvis::kSelected | ctl::lvis::kFocused;
  // The mask names the state bits to change; the row's other state bits are left as they are.
  record.state_mask = ctl::lvis::kSelected | ctl::lvis::kFocused;
  Send(list, ctl::lvm::kSetItemState, static_cast<WParam>(row), reinterpret_cast<LParam>(&record));
}

std::string FormatLimit(double value) {
  char buffer[64];
  // Always two decimals: 12.5 gives "12.50" and 3.14159 gives "3.14". The width of 2 never pads,
  // since the shortest number is already longer. Text beyond 63 characters is cut to fit the
  // buffer.
  std::snprintf(buffer, sizeof buffer, "%2.2f", value);
  return buffer;
}

bool ParseDecimal(const std::string& text, double& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double parsed = std::strtod(begin, &end);
  // No characters were consumed, as with an empty text or "abc". The caller's value is left
  // untouched on every failure.
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // "12 " passes, while "12cm" stops at the c and is refused. Texts that read as infinity or
  // not-a-number, such as "1e999" or "nan", are refused too.
  if (*end != '\0' || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace prefs_dialogs
