/*
 * Wraps the system list view and gives each cell its own colours and each row a caller's value.
 * The control's item data holds the address of the row's cell records, which `records_` owns, so
 * the caller's own item data is kept inside those records instead. Inserting a row attaches its
 * records and deleting it frees them, so rows must be added and removed through this class.
 * Painting arrives as reflected custom-draw notifications, for which the class looks up the
 * records and draws state image, background and text itself.
 */
#include "databar/VListCtrl.h"

#include <algorithm>

#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/Header.h"
#include "platform/ctl/ListView.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace {

namespace lvm = plat::ctl::lvm;
namespace lvif = plat::ctl::lvif;
namespace lvis = plat::ctl::lvis;
namespace sys = plat::gfx::sys_color;

// Turns the kSystemColour marker into the current system colour at the time of drawing, so such
// cells follow a change of the system colours.
plat::Color resolve(int32_t colour, int32_t system_index) {
  return colour == VListCtrl::kSystemColour ? plat::gfx::system_color(system_index)
                                            : static_cast<plat::Color>(colour);
}

}  // namespace

VListCtrl::VListCtrl() = default;

VListCtrl::~VListCtrl() {
  // The rows' item data must not outlive their records.
  if (has_window()) FreeAllCellRecords();
}

bool VListCtrl::Create(uint32_t style, const plat::Rect& rect, plat::Handle parent, uint32_t id) {
  plat::ctl::register_controls();
  plat::ui::WindowSpec window_spec;
  window_spec.class_name = "SysListView32";
  window_spec.style = style;
  window_spec.rect = rect;
  window_spec.parent = parent;
  window_spec.id = id;
  return create_window(std::move(window_spec));
}

int VListCtrl::InsertColumn(int column, std::string_view heading, int32_t format, int32_t width) {
  // The column record takes a writable, null-terminated string, which a string_view does not
  // promise; the copy lives until the message has been handled.
  std::string text(heading);
  plat::ctl::ListColumn record;
  record.mask = plat::ctl::lvcf::kText | plat::ctl::lvcf::kFormat | plat::ctl::lvcf::kWidth;
  record.text = text.data();
  record.format = format;
  record.width = width;
  return static_cast<int>(send(lvm::kInsertColumn, static_cast<plat::ui::WParam>(column),
                               reinterpret_cast<plat::ui::LParam>(&record)));
}

// Reads the row's item data and uses it only as a key into `records_`. The address is not
// dereferenced unless the map knows it, so a row without records, or with other item data, gives
// null. A missing window or an index out of range gives null too.
VListCtrl::CellRecords* VListCtrl::RecordsOf(int item) const {
  if (!has_window() || item < 0 || item >= GetItemCount()) return nullptr;
  plat::ctl::ListItemRecord record;
  record.mask = lvif::kParam;
  record.item = item;
  auto* self = const_cast<VListCtrl*>(this);
  if (self->send(lvm::kGetItem, 0, reinterpret_cast<plat::ui::LParam>(&record)) == 0) {
    return nullptr;
  }
  const auto* key = reinterpret_cast<const CellRecords*>(record.param);
  const auto found = records_.find(key);
  return found == records_.end() ? nullptr : found->second.get();
}

// Makes one record for each column that exists now, and at least one. The colours and the user
// value go to column 0; the other cells start with default values. A column inserted later has no
// record in this row, and its cells are drawn with the defaults.
bool VListCtrl::AttachCellRecords(int item, int32_t text_colour, int32_t background,
                                  int32_t user_value) {
  if (item < 0 || item >= GetItemCount()) return false;
  const int columns = std::max(GetColumnCount(), 1);
  auto cells = std::make_unique<CellRecords>(static_cast<size_t>(columns));
  (*cells)[0] = SCellRecord{text_colour, background, user_value};
  plat::ctl::ListItemRecord record;
  record.mask = lvif::kParam;
  record.item = item;
  record.param = reinterpret_cast<intptr_t>(cells.get());
  // If the control refuses the item data, `cells` still owns the records and frees them on return.
  if (send(lvm::kSetItem, 0, reinterpret_cast<plat::ui::LParam>(&record)) == 0) return false;
  // The key is taken before the move, which leaves `cells` empty.
  const CellRecords* key = cells.get();
  records_.emplace(key, std::move(cells));
  return true;
}

// Overwrites the row's item data first and erases the records after it, so that the row does not
// go on naming freed memory.
void VListCtrl::FreeCellRecords(int item) {
  CellRecords* cells = RecordsOf(item);
  if (cells == nullptr) return;
  plat::ctl::ListItemRecord record;
  record.mask = lvif::kParam;
  record.item = item;
  send(lvm::kSetItem, 0, reinterpret_cast<plat::ui::LParam>(&record));
  records_.erase(cells);
}

void VListCtrl::FreeAllCellRecords() {
  for (int item = GetItemCount() - 1; item >= 0; --item) FreeCellRecords(item);
  // Drops whatever the rows did not lead to, for instance when the window is gone and the item
  // count is 0.
  records_.clear();
}

// The other overloads end here. The caller's item data is taken out of the record before the
// control sees it and becomes the row's user value, because the control's own slot is needed for
// the records. The value is cut to 32 bits, and is 0 when the mask does not name it.
int VListCtrl::InsertItem(const plat::ctl::ListItemRecord& item, int32_t text_colour,
                          int32_t background) {
  plat::ctl::ListItemRecord record = item;
  const auto user_value = static_cast<int32_t>((item.mask & lvif::kParam) != 0 ? item.param : 0);
  record.mask &= ~lvif::kParam;
  record.param = 0;
  const auto index =
      static_cast<int>(send(lvm::kInsertItem, 0, reinterpret_cast<plat::ui::LParam>(&record)));
  // The control decides where the row lands, so the records are attached to the index it returns
  // and not to the one asked for.
  if (index < 0) return -1;
  AttachCellRecords(index, text_colour, background, user_value);
  return index;
}

int VListCtrl::InsertItem(int index, std::string_view text, int32_t text_colour,
                          int32_t background) {
  // The mask names the text alone, so the zeros for state, image and item data are ignored and the
  // user value becomes 0.
  return InsertItem(lvif::kText, index, text, 0, 0, 0, 0, text_colour, background);
}

int VListCtrl::InsertItem(int index, std::string_view text, int image, int32_t text_colour,
                          int32_t background) {
  return InsertItem(lvif::kText | lvif::kImage, index, text, 0, 0, image, 0, text_colour,
                    background);
}

int VListCtrl::InsertItem(uint32_t mask, int index, std::string_view text, uint32_t state,
                          uint32_t state_mask, int image, int32_t item_data, int32_t text_colour,
                          int32_t background) {
  std::string copy(text);
  plat::ctl::ListItemRecord record;
  record.mask = mask;
  record.item = index;
  record.text = copy.data();
  record.state = state;
  record.state_mask = state_mask;
  record.image = image;
  record.param = item_data;
  return InsertItem(record, text_colour, background);
}

// Updates the control first and touches the records only if that succeeds. The colours are
// replaced on each success, whatever the mask says; passing kSystemColour puts the cell back to
// the system colours.
bool VListCtrl::SetItem(const plat::ctl::ListItemRecord& item, int32_t text_colour,
                        int32_t background) {
  plat::ctl::ListItemRecord record = item;
  record.mask &= ~lvif::kParam;  // the item data of a row names its records
  if (send(lvm::kSetItem, 0, reinterpret_cast<plat::ui::LParam>(&record)) == 0) return false;
  // The value belongs to the whole row, even when the call names a sub-item.
  if ((item.mask & lvif::kParam) != 0) SetItemData(item.item, static_cast<int32_t>(item.param));
  SetCellColours(item.item, item.sub_item, text_colour, background);
  return true;
}

bool VListCtrl::SetItem(int item, int sub_item, uint32_t mask, std::string_view text, int image,
                        uint32_t state, uint32_t state_mask, int32_t item_data, int32_t text_colour,
                        int32_t background) {
  std::string copy(text);
  plat::ctl::ListItemRecord record;
  record.mask = mask;
  record.item = item;
  record.sub_item = sub_item;
  record.text = copy.data();
  record.image = image;
  record.state = state;
  record.state_mask = state_mask;
  record.param = item_data;
  return SetItem(record, text_colour, background);
}

bool VListCtrl::SetItemText(int item, int sub_item, std::string_view text, int32_t text_colour,
                            int32_t background) {
  // Both indexes are checked before anything is sent, so a wrong one changes neither text nor
  // colours.
  if (!has_window() || item < 0 || item >= GetItemCount() || sub_item < 0 ||
      sub_item >= GetColumnCount()) {
    return false;
  }
  std::string copy(text);
  plat::ctl::ListItemRecord record;
  record.item = item;
  record.sub_item = sub_item;
  record.text = copy.data();
  if (send(lvm::kSetItemText, static_cast<plat::ui::WParam>(item),
           reinterpret_cast<plat::ui::LParam>(&record)) == 0) {
    return false;
  }
  SetCellColours(item, sub_item, text_colour, background);
  return true;
}

std::string VListCtrl::GetItemText(int item, int sub_item) const {
  // Text is limited to what fits in 1,024 bytes with its terminator. The buffer starts zeroed, so
  // if the control writes nothing the result is an empty string.
  char buffer[1024] = {};
  plat::ctl::ListItemRecord record;
  record.item = item;
  record.sub_item = sub_item;
  record.text = buffer;
  record.text_max = static_cast<int32_t>(sizeof(buffer));
  plat::ui::send_message(handle(), lvm::kGetItemText, static_cast<plat::ui::WParam>(item),
                         reinterpret_cast<plat::ui::LParam>(&record));
  return buffer;
}

// Does nothing for a row without records or a column beyond them. Otherwise the whole window is
// marked for repainting, without erasing, since DrawCellText fills the background of each cell
// itself.
void VListCtrl::SetCellColours(int item, int column, int32_t text_colour, int32_t background) {
  CellRecords* cells = RecordsOf(item);
  if (cells == nullptr || column < 0 || static_cast<size_t>(column) >= cells->size()) return;
  (*cells)[static_cast<size_t>(column)].text_colour = text_colour;
  (*cells)[static_cast<size_t>(column)].background = background;
  plat::ui::invalidate_rect(handle(), nullptr, false);
}

// The pointer refers into the row's records and is valid only until they are freed, as by
// DeleteItem; null means that the cell has no record.
const VListCtrl::SCellRecord* VListCtrl::GetCellRecord(int item, int column) const {
  const CellRecords* cells = RecordsOf(item);
  if (cells == nullptr || column < 0 || static_cast<size_t>(column) >= cells->size()) {
    return nullptr;
  }
  return &(*cells)[static_cast<size_t>(column)];
}

bool VListCtrl::SetItemData(int item, int32_t value) {
  CellRecords* cells = RecordsOf(item);
  if (cells == nullptr) return false;
  // Each cell of the row gets the same value; GetItemData reads it back from the first.
  for (SCellRecord& cell : *cells) cell.user_value = value;
  return true;
}

// A result of 0 can mean a stored 0 or a row without records.
int32_t VListCtrl::GetItemData(int item) const {
  const CellRecords* cells = RecordsOf(item);
  return cells == nullptr || cells->empty() ? 0 : cells->front().user_value;
}

bool VListCtrl::DeleteItem(int index) {
  // The records must go first: once row 2 is deleted, index 2 names the former row 3, whose
  // records would be freed instead.
  FreeCellRecords(index);
  return send(lvm::kDeleteItem, static_cast<plat::ui::WParam>(index)) != 0;
}

bool VListCtrl::DeleteAllItems() {
  FreeAllCellRecords();
  return send(lvm::kDeleteAllItems) != 0;
}

// Gives 0 without a window, which makes the range checks of the other methods reject each index.
int VListCtrl::GetItemCount() const {
  if (!has_window()) return 0;
  return static_cast<int>(plat::ui::send_message(handle(), lvm::kGetItemCount, 0, 0));
}

// The list view has no message for its column count, so the header control is asked. Without a
// header the count is 0, and AttachCellRecords then still makes one record.
int VListCtrl::GetColumnCount() const {
  if (!has_window()) return 0;
  const auto header =
      static_cast<plat::Handle>(plat::ui::send_message(handle(), lvm::kGetHeader, 0, 0));
  if (header == plat::kNullHandle) return 0;
  return static_cast<int>(plat::ui::send_message(header, plat::ctl::hdm::kGetItemCount, 0, 0));
}

bool VListCtrl::IsItemSelected(int index) const {
  if (!has_window()) return false;
  return plat::ui::send_message(handle(), lvm::kGetItemState, static_cast<plat::ui::WParam>(index),
                                lvis::kSelected) != 0;
}

// Returns true only to the call that switched the flag on. It returns false when an update is
// already under way or the lock is taken at that moment, and it never waits. The lock guards only
// the change of the flag and is not held during the update.
bool VListCtrl::BeginUpdate() {
  if (!lock_.TryLock()) return false;
  const bool was_updating = updating_;
  updating_ = true;
  lock_.Unlock();
  return !was_updating;
}

// Clears the flag at once, as updates are not counted: one call ends the update however often
// BeginUpdate was called. Unlike BeginUpdate it waits for the lock.
void VListCtrl::EndUpdate() {
  lock_.Lock();
  updating_ = false;
  lock_.Unlock();
}

plat::ui::LResult VListCtrl::window_proc(uint32_t message, plat::ui::WParam wparam,
                                         plat::ui::LParam lparam) {
  // At this point the window still has its rows, so their item data can be cleared before the base
  // class handles the message.
  if (message == plat::ui::msg::kDestroy) FreeAllCellRecords();
  return Wnd::window_proc(message, wparam, lparam);
}

bool VListCtrl::on_reflected_message(uint32_t message, plat::ui::WParam /*wparam*/,
                                     plat::ui::LParam lparam, plat::ui::LResult& result) {
  if (message != plat::ui::msg::kNotify) return false;
  auto* header = reinterpret_cast<plat::ctl::NotifyHeader*>(lparam);
  // The code is checked before the cast below, because only a custom-draw notification carries the
  // larger request structure behind its header.
  if (header->code != plat::ctl::nm::kCustomDraw) return false;
  result = OnCustomDraw(*reinterpret_cast<plat::ctl::CustomDrawRequest*>(lparam));
  return true;
}

// Custom drawing comes in stages: first the whole control, then each row, then each cell. The
// first two are answered with a request for the next finer stage; only the cell stage draws, and
// it tells the control to skip its own drawing.
plat::ui::LResult VListCtrl::OnCustomDraw(plat::ctl::CustomDrawRequest& request) {
  namespace cdds = plat::ctl::cdds;
  namespace cdrf = plat::ctl::cdrf;
  if (request.draw_stage == cdds::kPrePaint || request.draw_stage == cdds::kItemPrePaint) {
    return cdrf::kNotifySubItemDraw;
  }
  if (request.draw_stage != (cdds::kItemPrePaint | cdds::kSubItem) || request.dc == nullptr) {
    return cdrf::kDoDefault;
  }
  const int item = static_cast<int>(request.item_spec);
  const int column = request.sub_item;
  const SCellRecord* cell = GetCellRecord(item, column);
  // Stands in for cells without a record, so the lookups below need no null check.
  const SCellRecord defaults;
  if (cell == nullptr) cell = &defaults;
  request.text_color = resolve(cell->text_colour, sys::WindowText);
  request.text_background = resolve(cell->background, sys::Window);
  plat::Rect rect = request.rect;
  // Only column 0 shows a state image. The call moves the left edge of `rect` past it, so the text
  // drawn next starts beside the image.
  if (column == 0) DrawCellStateImage(*request.dc, item, rect);
  DrawCellText(*request.dc, item, column, rect);
  return cdrf::kSkipDefault;
}

void VListCtrl::DrawCellStateImage(plat::gfx::DeviceContext& dc, int item, plat::Rect& rect) {
  const auto* images = reinterpret_cast<const plat::gfx::ImageList*>(
      send(lvm::kGetImageList, plat::ctl::lvsil::kState));
  if (images == nullptr) return;
  const bool focused = plat::ui::focus_window() == handle();
  // Uses the same choice of background as DrawCellText, so the strip behind the image and the text
  // beside it look like one cell. A selected row is highlighted with the focus and takes the
  // button face colour without it.
  const plat::Color background =
      IsItemSelected(item)
          ? plat::gfx::system_color(focused ? sys::Highlight : sys::BtnFace)
          : resolve(GetCellRecord(item, 0) ? GetCellRecord(item, 0)->background : kSystemColour,
                    sys::Window);
  const plat::Size size = images->image_size();
  dc.fill_solid_rect(plat::Rect{rect.left, rect.top, rect.left + size.cx, rect.bottom + 1},
                     background);
  const auto state =
      static_cast<uint32_t>(send(lvm::kGetItemState, static_cast<plat::ui::WParam>(item),
                                 lvis::kStateImageMask | lvis::kDropHilited));
  // The state image number sits in bits 12 to 15 and counts from 1, with 0 for none. State 0x2000
  // gives 2, which is drawn as entry 1 of the image list.
  const uint32_t image = (state & lvis::kStateImageMask) >> 12;
  const bool drop_highlighted = (state & lvis::kDropHilited) != 0;
  if (image != 0 && !(drop_highlighted && image == 8)) {
    images->draw(dc, static_cast<int32_t>(image) - 1, {rect.left, rect.top},
                 plat::gfx::image_draw::Transparent);
  }
  // The width is reserved even when no image was drawn, so the texts of rows with and without one
  // line up.
  rect.left += size.cx;
}

void VListCtrl::DrawCellText(plat::gfx::DeviceContext& dc, int item, int column, plat::Rect rect) {
  namespace dt = plat::gfx::draw_text_flag;
  const bool focused = plat::ui::focus_window() == handle();
  plat::Color text = 0;
  plat::Color background = 0;
  // Selection overrides the cell's own colours; they show only while the row is not selected.
  if (IsItemSelected(item)) {
    text = plat::gfx::system_color(focused ? sys::HighlightText : sys::WindowText);
    background = plat::gfx::system_color(focused ? sys::Highlight : sys::BtnFace);
  } else {
    const SCellRecord* cell = GetCellRecord(item, column);
    text = resolve(cell ? cell->text_colour : kSystemColour, sys::WindowText);
    background = resolve(cell ? cell->background : kSystemColour, sys::Window);
  }
  // The fill comes before the check for empty text, so that empty cells get their background too.
  dc.fill_solid_rect(rect, background);
  const std::string value = GetItemText(item, column);
  if (value.empty()) return;
  plat::ctl::ListColumn heading;
  heading.mask = plat::ctl::lvcf::kFormat;
  send(lvm::kGetColumn, static_cast<plat::ui::WParam>(column),
       reinterpret_cast<plat::ui::LParam>(&heading));
  // The format is compared as a whole, so a column whose format carries further flags beside right
  // or centre is drawn left-aligned.
  const uint32_t align = heading.format == plat::ctl::lvcfmt::kRight    ? dt::Right
                         : heading.format == plat::ctl::lvcfmt::kCenter ? dt::Center
                                                                        : dt::Left;
  dc.set_text_color(text);
  // The background is already filled, so the text is drawn without one; the previous mode is put
  // back because the device context belongs to the control.
  const auto previous_mode = dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  dc.draw_text(value, rect, align | dt::VCenter | dt::SingleLine | dt::NoPrefix);
  dc.set_bk_mode(previous_mode);
}
