/*
 * Runs a dialog from a template whose controls are filled from a map of text fields and read back
 * into it, and shows a counter window during long work. A field name starts with a control id: the
 * bare number holds the control's value, a suffix sets up its entries, columns, tab stops or
 * enabling. Fill runs when the dialog starts, and every accepting way out calls ReadBack before
 * end_dialog, while on_cancel leaves the fields alone. The progress window is driven by its
 * caller, who opens it, calls Step for each piece of work, stops when that answers false, and
 * closes it.
 */
#include "tessark/VControlDialog.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/prompt/DialogFieldNames.h"
#include "platform/prompt/Requests.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace tessark {

namespace {

namespace ctl = plat::ctl;
namespace st = plat::res::style;

// "<id>.tabs": the tab stops of a list's entries, in dialog units, separated by ",".
constexpr std::string_view kTabsSuffix = ".tabs";
// "<id>.columns": the column titles of a list view, one a line.
constexpr std::string_view kColumnsSuffix = ".columns";

// The control id a field names, and what follows the digits.
bool ParseFieldName(std::string_view name, int32_t& id, std::string_view& rest) {
  // "12.tabs" gives id 12 and rest ".tabs"; "12" gives an empty rest, which marks a value field. A
  // name that doesn't start with a number fails, and Fill and ReadBack pass over it.
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (ec != std::errc() || end == name.data()) return false;
  rest = name.substr(static_cast<size_t>(end - name.data()));
  return true;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // An empty line in the middle is kept but a final line break adds none: "A\n\nB\n" gives "A", ""
  // and "B". Empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool IsClass(const plat::res::DialogControl& c, std::string_view name) {
  return plat::ascii_equal_ignoring_case(c.class_name, name);
}

// The kind is a number held in some bits of the style, not a set of flags, so it is masked out and
// compared as a whole.
uint32_t ButtonKind(const plat::res::DialogControl& c) { return c.style & ctl::bs::kTypeMask; }

bool IsPushButton(const plat::res::DialogControl& c) {
  if (!IsClass(c, "Button")) return false;
  const uint32_t kind = ButtonKind(c);
  return kind == ctl::bs::kPushButton || kind == ctl::bs::kDefPushButton ||
         kind == ctl::bs::kOwnerDraw;
}

bool IsGrid(const plat::res::DialogControl& c) { return IsClass(c, "SysListView32"); }
bool IsTree(const plat::res::DialogControl& c) { return IsClass(c, "SysTreeView32"); }

std::vector<std::string> Cells(std::string_view line) {
  std::vector<std::string> out;
  size_t start = 0;
  // Always gives at least one cell, so an empty line still makes a row in FillGridRows. A TAB at
  // the end gives an empty last cell.
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.emplace_back(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

void FillGridColumns(ctl::ListView& grid, const std::string& titles) {
  // The remaining columns move down after each deletion, so deleting index 0 until none is left
  // clears them all.
  while (grid.column_count() > 0)
    plat::ui::send_message(grid.handle(), ctl::lvm::kDeleteColumn, 0, 0);
  const std::vector<std::string> names = Lines(titles);
  if (names.empty()) return;
  // The return above keeps the divisor from being 0. A list 300 wide with 4 titles gives each
  // column 75; a remainder of the division stays unused.
  const int32_t width =
      plat::ui::client_rect(grid.handle()).width() / static_cast<int32_t>(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string text = names[i];
    ctl::ListColumn column;
    column.mask = ctl::lvcf::kText | ctl::lvcf::kWidth | ctl::lvcf::kSubItem;
    column.width = width;
    column.text = text.data();
    column.sub_item = static_cast<int32_t>(i);
    plat::ui::send_message(grid.handle(), ctl::lvm::kInsertColumn, i,
                           reinterpret_cast<plat::ui::LParam>(&column));
  }
}

void FillGridRows(ctl::ListView& grid, const std::string& rows) {
  plat::ui::send_message(grid.handle(), ctl::lvm::kDeleteAllItems, 0, 0);
  const std::vector<std::string> lines = Lines(rows);
  for (size_t row = 0; row < lines.size(); ++row) {
    std::vector<std::string> cells = Cells(lines[row]);
    // Cell 0 has to come first: it inserts the row, and the later cells only set texts in a row
    // that exists.
    for (size_t column = 0; column < cells.size(); ++column) {
      ctl::ListItemRecord record;
      record.mask = ctl::lvif::kText;
      record.item = static_cast<int32_t>(row);
      record.sub_item = static_cast<int32_t>(column);
      record.text = cells[column].data();
      plat::ui::send_message(grid.handle(),
                             column == 0 ? ctl::lvm::kInsertItem : ctl::lvm::kSetItem, 0,
                             reinterpret_cast<plat::ui::LParam>(&record));
    }
  }
  // A column keeps its share of the list's width, and widens to its longest text or title.
  for (int32_t column = 0; column < grid.column_count(); ++column) {
    // Read before the automatic sizing overwrites it. With a share of 75, a fitted width of 40 is
    // set back to 75, while a fitted width of 120 stays.
    const auto share = static_cast<plat::ui::LParam>(plat::ui::send_message(
        grid.handle(), ctl::lvm::kGetColumnWidth, static_cast<plat::ui::WParam>(column), 0));
    plat::ui::send_message(grid.handle(), ctl::lvm::kSetColumnWidth,
                           static_cast<plat::ui::WParam>(column), ctl::lvscw::kAutoSizeUseHeader);
    if (plat::ui::send_message(grid.handle(), ctl::lvm::kGetColumnWidth,
                               static_cast<plat::ui::WParam>(column), 0) < share) {
      plat::ui::send_message(grid.handle(), ctl::lvm::kSetColumnWidth,
                             static_cast<plat::ui::WParam>(column), share);
    }
  }
}

void FillTree(ctl::TreeView& tree, const std::string& items) {
  // Removing the root item empties the whole tree.
  tree.remove(ctl::tvi::kRoot);
  ctl::TreeItemHandle parent = 0;
  for (std::string line : Lines(items)) {
    const bool child = !line.empty() && line.front() == '\t';
    // A child line before the first top line has nothing to hang from and is dropped.
    if (child && parent == 0) continue;
    if (child) line.erase(0, 1);
    ctl::TreeInsert insert;
    insert.parent = child ? parent : ctl::tvi::kRoot;
    insert.item.mask = ctl::tvif::kText;
    insert.item.text = line.data();
    const ctl::TreeItemHandle made = tree.insert(insert);
    // Only top lines become the parent, so the lines with a TAB that follow gather under the
    // latest one. The tree has two levels: a second TAB would stay in the item's text.
    if (!child) parent = made;
  }
}

// The item named by its parent's text, a TAB and its own text (or its text alone at the top).
ctl::TreeItemHandle TreeItemOfPath(const ctl::TreeView& tree, std::string_view path) {
  const size_t tab = path.find('\t');
  // Without a TAB, `tab` is npos and `top` is the whole path.
  const std::string_view top = path.substr(0, tab);
  for (ctl::TreeItemHandle item = tree.next(ctl::tvi::kRoot, ctl::tvgn::kChild); item != 0;
       item = tree.next(item, ctl::tvgn::kNext)) {
    if (tree.text(item) != top) continue;
    // A top item with the right text but without the wanted child doesn't end the search; a later
    // one of the same text may hold it. Among equal paths the first in tree order wins.
    if (tab == std::string_view::npos) return item;
    const std::string_view name = path.substr(tab + 1);
    for (ctl::TreeItemHandle child = tree.next(item, ctl::tvgn::kChild); child != 0;
         child = tree.next(child, ctl::tvgn::kNext))
      if (tree.text(child) == name) return child;
  }
  return 0;
}

std::string TreePathOf(const ctl::TreeView& tree, ctl::TreeItemHandle item) {
  if (item == 0) return {};
  const ctl::TreeItemHandle parent = tree.next(item, ctl::tvgn::kParent);
  // A parent of 0 or the root both mean a top item. For the two levels FillTree makes, the result
  // is what TreeItemOfPath takes, so a value read back selects the same item next time, provided
  // the texts are unique.
  if (parent == 0 || parent == ctl::tvi::kRoot) return tree.text(item);
  return tree.text(parent) + '\t' + tree.text(item);
}

bool IsCheckOrRadio(const plat::res::DialogControl& c) {
  // Whatever button is neither a push button nor a group box counts as a check box or radio
  // button, so a button kind not named here is handled as one.
  return IsClass(c, "Button") && !IsPushButton(c) && ButtonKind(c) != ctl::bs::kGroupBox;
}

// The text of a list or combo box entry.
std::string EntryText(plat::Handle control, bool list, intptr_t index) {
  const uint32_t length_message = list ? ctl::lb::kGetTextLen : ctl::cb::kGetLbTextLen;
  const uint32_t text_message = list ? ctl::lb::kGetText : ctl::cb::kGetLbText;
  // The text message carries no buffer size, so the length has to be asked first. The buffer has
  // one byte more for the terminating zero, which the last resize drops. A bad index answers with
  // a negative length and gives an empty text.
  const intptr_t length =
      plat::ui::send_message(control, length_message, static_cast<plat::ui::WParam>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  plat::ui::send_message(control, text_message, static_cast<plat::ui::WParam>(index),
                         reinterpret_cast<plat::ui::LParam>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

int RunControlDialog(uint32_t template_id, plat::prompt::FieldMap& fields,
                     const std::string& caption, OnControlChange on_select) {
  VControlDialog dialog(template_id, fields, caption, std::move(on_select));
  const int32_t result = dialog.do_modal();
  return result < 0 ? plat::prompt::kDialogCancel : result;
}

VControlDialog::VControlDialog(uint32_t template_id, plat::prompt::FieldMap& fields,
                               std::string caption, OnControlChange on_select)
    : Dialog(template_id),
      m_fields(fields),
      m_caption(std::move(caption)),
      m_onSelect(std::move(on_select)) {
  // A caption given replaces the template's before the window is made, and a list given tab
  // stops expands the tabs of its entries.
  if (dialog_template() != nullptr) {
    // The template is reachable only as const, so a copy is edited and set as a whole, and only if
    // something changed.
    plat::res::DialogTemplate copy = *dialog_template();
    bool changed = false;
    if (!m_caption.empty()) {
      copy.caption = m_caption;
      changed = true;
    }
    for (plat::res::DialogControl& c : copy.controls) {
      if (IsClass(c, "ListBox") && m_fields.get(std::to_string(c.id) + std::string(kTabsSuffix))) {
        // A list box heeds the tab stops Fill sends only when it was created with this style, so
        // the style has to be in the template beforehand.
        c.style |= ctl::lbs::kUseTabStops;
        changed = true;
      }
    }
    if (changed) set_template(copy);
  }
  // A push button with the cancel id but another label is an answer of its own. Closing the dialog
  // without an answer must then give a different result, so on_cancel will report kDismissed. The
  // label is compared exactly, case included.
  if (const plat::res::DialogControl* two = ControlOfId(plat::dlg::kIdCancel);
      two != nullptr && IsPushButton(*two) && two->text != "Cancel")
    m_dismissed = kDismissed;
}

const plat::res::DialogControl* VControlDialog::ControlOfId(int32_t id) const {
  const plat::res::DialogTemplate* t = dialog_template();
  if (t == nullptr) return nullptr;
  // The first control wins when several share an id. The pointer leads into the template, so its
  // class and style are those of the template, not the window's present state.
  for (const plat::res::DialogControl& c : t->controls)
    if (c.id == id) return &c;
  return nullptr;
}

bool VControlDialog::on_init_dialog() {
  Dialog::on_init_dialog();
  Fill();
  return true;
}

void VControlDialog::Fill() {
  // Entries and enabling first, then the values, which may choose among the entries.
  for (const std::string& name : m_fields.names()) {
    int32_t id = 0;
    std::string_view rest;
    // Bare numbers are left for the second loop. The order of names in the map therefore doesn't
    // matter between a control's entries and its value.
    if (!ParseFieldName(name, id, rest) || rest.empty()) continue;
    const plat::res::DialogControl* c = ControlOfId(id);
    const plat::Handle window = item(id);
    // A field for a control this dialog doesn't have is skipped, not an error.
    if (c == nullptr || window == plat::kNullHandle) continue;
    const std::string value = m_fields.get(name).value_or("");
    // Both casts give null for any other kind of control, which lets the branches below tell a
    // list view and a tree from list and combo boxes, though all use the same items suffix.
    auto* grid = dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(window));
    auto* tree = dynamic_cast<ctl::TreeView*>(ctl::Control::from_handle(window));
    if (rest == kColumnsSuffix && grid != nullptr) {
      FillGridColumns(*grid, value);
    } else if (rest == plat::prompt::kFieldItemsSuffix && grid != nullptr) {
      FillGridRows(*grid, value);
    } else if (rest == plat::prompt::kFieldItemsSuffix && tree != nullptr) {
      FillTree(*tree, value);
    } else if (rest == plat::prompt::kFieldItemsSuffix) {
      // List and combo boxes use different message numbers for the same operations. The old
      // entries go first, so the field replaces the list and doesn't add to it.
      const bool list = IsClass(*c, "ListBox");
      plat::ui::send_message(window, list ? ctl::lb::kResetContent : ctl::cb::kResetContent, 0, 0);
      for (const std::string& line : Lines(value))
        plat::ui::send_message(window, list ? ctl::lb::kAddString : ctl::cb::kAddString, 0,
                               reinterpret_cast<plat::ui::LParam>(line.c_str()));
    } else if (rest == plat::prompt::kFieldEnabledSuffix) {
      // Only "0" disables; any other value, even an empty one, enables.
      plat::ui::enable_window(window, value != "0");
    } else if (rest == kTabsSuffix && IsClass(*c, "ListBox")) {
      std::vector<int32_t> stops;
      // Numbers that can't be read or aren't positive are left out: "40,,90" gives 40 and 90. For
      // the last number `comma` is the list's size, and the bounded remove_prefix then empties the
      // view and ends the loop.
      for (std::string_view list = value; !list.empty();) {
        const size_t comma = std::min(list.find(','), list.size());
        int32_t stop = 0;
        const std::string_view number = list.substr(0, comma);
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), stop);
        if (ec == std::errc() && stop > 0) stops.push_back(stop);
        list.remove_prefix(std::min(comma + 1, list.size()));
      }
      plat::ui::send_message(window, ctl::lb::kSetTabStops,
                             static_cast<plat::ui::WParam>(stops.size()),
                             reinterpret_cast<plat::ui::LParam>(stops.data()));
    }
  }
  for (const std::string& name : m_fields.names()) {
    int32_t id = 0;
    std::string_view rest;
    if (!ParseFieldName(name, id, rest) || !rest.empty()) continue;
    const plat::res::DialogControl* c = ControlOfId(id);
    const plat::Handle window = item(id);
    if (c == nullptr || window == plat::kNullHandle) continue;
    const std::string value = m_fields.get(name).value_or("");
    if (IsGrid(*c)) {
      // from_chars leaves `row` untouched when it can't read a number, so an empty or wrong value
      // stays at -1 and selects nothing. Rows count from 0, and one past the end is ignored too.
      int32_t row = -1;
      std::from_chars(value.data(), value.data() + value.size(), row);
      if (auto* grid = dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(window));
          grid != nullptr && row >= 0 && row < grid->count()) {
        ctl::ListItemRecord state;
        state.state = ctl::lvis::kSelected | ctl::lvis::kFocused;
        // The mask limits the change to these two bits. A change notice for it goes through
        // on_message, so m_onSelect must be able to cope with a dialog that is still being filled.
        state.state_mask = state.state;
        plat::ui::send_message(window, ctl::lvm::kSetItemState, static_cast<plat::ui::WParam>(row),
                               reinterpret_cast<plat::ui::LParam>(&state));
        grid->ensure_visible(row);
      }
    } else if (IsTree(*c)) {
      if (auto* tree = dynamic_cast<ctl::TreeView*>(ctl::Control::from_handle(window))) {
        // A path that matches no item leaves the tree's selection as it is.
        if (const ctl::TreeItemHandle chosen = TreeItemOfPath(*tree, value); chosen != 0) {
          tree->select(chosen, ctl::tvgn::kCaret);
          tree->ensure_visible(chosen);
        }
      }
    } else if (IsCheckOrRadio(*c)) {
      // Only "1" checks the button; an empty or other value clears it.
      plat::ui::send_message(window, ctl::bm::kSetCheck,
                             value == "1" ? ctl::kChecked : ctl::kUnchecked, 0);
    } else if (IsClass(*c, "ListBox") || IsClass(*c, "ComboBox")) {
      const bool list = IsClass(*c, "ListBox");
      const intptr_t count =
          plat::ui::send_message(window, list ? ctl::lb::kGetCount : ctl::cb::kGetCount, 0, 0);
      intptr_t chosen = -1;
      // The comparison is exact, and the first of equal entries is taken. With no match `chosen`
      // stays -1, which clears the selection.
      for (intptr_t i = 0; i < count && chosen < 0; ++i)
        if (EntryText(window, list, i) == value) chosen = i;
      plat::ui::send_message(window, list ? ctl::lb::kSetCurSel : ctl::cb::kSetCurSel,
                             static_cast<plat::ui::WParam>(chosen), 0);
      // The low two bits of the style hold the combo box's kind. One of this kind lets the user
      // type, so a value that isn't among the entries goes into its edit field. This has to follow
      // the selection message, because selecting -1 clears that field.
      if (!list && chosen < 0 && (c->style & 0x3u) == st::kComboDropDown)
        plat::ui::set_window_text(window, value);
    } else if (!IsPushButton(*c)) {
      plat::ui::set_window_text(window, value);
    }
  }
}

void VControlDialog::ReadBack() {
  for (const std::string& name : m_fields.names()) {
    int32_t id = 0;
    std::string_view rest;
    // Only controls that have a bare-number field are read. A caller who wants a control's value
    // has to put the field in the map beforehand, if only with an empty value.
    if (!ParseFieldName(name, id, rest) || !rest.empty()) continue;
    const plat::res::DialogControl* c = ControlOfId(id);
    const plat::Handle window = item(id);
    if (c == nullptr || window == plat::kNullHandle || IsPushButton(*c)) continue;
    if (IsGrid(*c)) {
      // Starting from -1 searches from the first row. The row number is stored as text, or an
      // empty text when nothing is selected, and Fill accepts both.
      const intptr_t row = plat::ui::send_message(
          window, ctl::lvm::kGetNextItem, static_cast<plat::ui::WParam>(-1), ctl::lvni::kSelected);
      m_fields.set(name, row < 0 ? std::string() : std::to_string(row));
    } else if (IsTree(*c)) {
      auto* tree = dynamic_cast<ctl::TreeView*>(ctl::Control::from_handle(window));
      m_fields.set(name, tree == nullptr ? std::string() : TreePathOf(*tree, tree->selected()));
    } else if (IsCheckOrRadio(*c)) {
      // A button in a third, undetermined state is stored as "0".
      m_fields.set(name, plat::ui::send_message(window, ctl::bm::kGetCheck, 0, 0) == ctl::kChecked
                             ? "1"
                             : "0");
    } else if (IsClass(*c, "ListBox")) {
      const intptr_t chosen = plat::ui::send_message(window, ctl::lb::kGetCurSel, 0, 0);
      m_fields.set(name, chosen < 0 ? std::string() : EntryText(window, true, chosen));
    } else {
      // Combo boxes end up here too, so a text typed by the user is returned even when it is no
      // entry.
      m_fields.set(name, plat::ui::window_text(window));
    }
  }
}

bool VControlDialog::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const plat::res::DialogControl* c = ControlOfId(static_cast<int32_t>(id));
  if (c != nullptr && IsClass(*c, "ListBox") && code == ctl::lbn::kSelChange && m_onSelect) {
    // The row is -1 when nothing is selected, so the callback has to allow for that.
    const intptr_t row =
        plat::ui::send_message(item(static_cast<int32_t>(id)), ctl::lb::kGetCurSel, 0, 0);
    m_onSelect(*this, static_cast<int32_t>(id), static_cast<int32_t>(row));
    return true;
  }
  if (c != nullptr && IsClass(*c, "ListBox") && code == ctl::lbn::kDblClk) {
    // The values have to be read while the dialog is still open; the same order holds wherever it
    // is accepted.
    ReadBack();
    end_dialog(plat::dlg::kIdOk);
    return true;
  }
  if (c != nullptr && IsCheckOrRadio(*c) && code == ctl::bn::kClicked && m_onSelect) {
    const intptr_t state =
        plat::ui::send_message(item(static_cast<int32_t>(id)), ctl::bm::kGetCheck, 0, 0);
    // The third argument is the check state here, but a row number for list boxes and list views,
    // so the callback has to tell them apart by the id.
    m_onSelect(*this, static_cast<int32_t>(id), static_cast<int32_t>(state));
    return true;
  }
  // True only when the cancel id really means cancel. That click goes on to the base class without
  // ReadBack. When the constructor has set kDismissed, the button with this id is handled below
  // like any other answer, and its id is the dialog's result.
  const bool cancel = id == plat::dlg::kIdCancel && m_dismissed == plat::dlg::kIdCancel;
  if (code == ctl::bn::kClicked && !cancel &&
      (id == plat::dlg::kIdOk || (c != nullptr && IsPushButton(*c)))) {
    ReadBack();
    end_dialog(static_cast<int32_t>(id));
    return true;
  }
  return Dialog::on_command(id, code, control);
}

plat::ui::LResult VControlDialog::on_message(uint32_t message, plat::ui::WParam wparam,
                                             plat::ui::LParam lparam) {
  // A double click on a row of a list view ends the dialog with OK, as one in a list does; a
  // row newly chosen is followed as a list's is.
  if (message == plat::ui::msg::kNotify && lparam != 0) {
    const auto* header = reinterpret_cast<const ctl::NotifyHeader*>(lparam);
    const plat::res::DialogControl* c = ControlOfId(static_cast<int32_t>(header->id_from));
    if (c != nullptr && IsGrid(*c) && header->code == ctl::nm::kDblClk) {
      ReadBack();
      end_dialog(plat::dlg::kIdOk);
      return 0;
    }
    if (c != nullptr && IsGrid(*c) && header->code == ctl::lvn::kItemChanged && m_onSelect) {
      const auto* change = reinterpret_cast<const ctl::ListNotify*>(lparam);
      // Only a row going from unselected to selected is reported. Moving from row 2 to row 5
      // changes both rows, but the callback runs just for 5; a change of focus alone is ignored as
      // well.
      if ((change->new_state & ctl::lvis::kSelected) != 0 &&
          (change->old_state & ctl::lvis::kSelected) == 0) {
        m_onSelect(*this, c->id, change->item);
      }
    }
  }
  return Dialog::on_message(message, wparam, lparam);
}

// No ReadBack here, so edits made in the dialog are dropped.
void VControlDialog::on_cancel() { end_dialog(m_dismissed); }

// ---------------------------------------------------------------------------------------------
// Progress

VProgress::VProgress(plat::Handle parent) : Dialog(kDialogId, parent) {}

VProgress::~VProgress() = default;

bool VProgress::Open() {
  // On failure there is no window, but Step may still be called: it goes on counting and just
  // skips the text.
  if (!create()) return false;
  plat::ui::show_window(handle(), plat::ui::sw::kShow);
  plat::ui::set_window_text(item(kCounter), "0");
  return true;
}

bool VProgress::Step() {
  // The number is set before the waiting messages are handled, so the same call can paint it and
  // notice a click on cancel. Messages are handled here only while a step runs, so long gaps
  // between steps leave the window unresponsive.
  ++m_count;
  if (handle() != plat::kNullHandle)
    plat::ui::set_window_text(item(kCounter), std::to_string(m_count));
  plat::ui::pump_pending();
  // Nothing here resets the flag, so after a cancel each further Step answers false too.
  return !m_cancelled;
}

void VProgress::Close() {
  // Without a window, as after a failed Open, this does nothing.
  if (handle() != plat::kNullHandle) end_dialog(plat::dlg::kIdCancel);
}

// Only notes the wish: the window stays until Close, and the work ends when the caller heeds
// Step's answer.
void VProgress::on_cancel() { m_cancelled = true; }

}  // namespace tessark
