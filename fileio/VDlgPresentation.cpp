/*
 * Lets the user reorder, delete and start a list of items. items_ is the master copy: each change
 * is made there, and FillList then rebuilds the list box so that row numbers match its indexes.
 * The selection is remembered as an id in m_current, which survives reordering, while a pending
 * move is kept as an index in moving_ and must be dropped whenever items_ changes. Moving takes
 * two steps, OnMove to mark an item and OnInsert to place it.
 */
#include "fileio/VDlgPresentation.h"

#include <algorithm>

#include "platform/ctl/ControlMessages.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/TextViewResources.h"

namespace {

namespace lb = plat::ctl::lb;
namespace ids = resources::ids;
using plat::ui::LParam;
using plat::ui::WParam;

}  // namespace

VDlgPresentation::VDlgPresentation(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {
  items_.reserve(10);
}

// Ids should be unique, since reselecting a row and finding the insert position both go by id. An
// item added after the list was filled appears at the next FillList.
void VDlgPresentation::AddItem(uint32_t id, std::string text) {
  items_.push_back({id, std::move(text)});
}

bool VDlgPresentation::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  FillList();
  plat::ui::enable_window(item(ids::kPresentationInsert), false);
  EnableLineButtons();
  return true;
}

void VDlgPresentation::FillList() {
  const plat::Handle list = item(ids::kPresentationList);
  plat::ui::send_message(list, lb::kResetContent, 0, 0);
  // Stays -1 when no item has the current id, and setting the selection to -1 clears it.
  int32_t selected = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto index = static_cast<WParam>(plat::ui::send_message(
        list, lb::kAddString, 0, reinterpret_cast<LParam>(items_[i].text.c_str())));
    plat::ui::send_message(list, lb::kSetItemData, index, static_cast<LParam>(items_[i].id));
    if (items_[i].id == m_current) selected = static_cast<int32_t>(i);
  }
  plat::ui::send_message(list, lb::kSetCurSel, static_cast<WParam>(selected), 0);
  plat::ui::enable_window(item(ids::kPresentationStart), !items_.empty());
}

int32_t VDlgPresentation::Selection() const {
  const plat::ui::LResult current =
      plat::ui::send_message(item(ids::kPresentationList), lb::kGetCurSel, 0, 0);
  if (current < 0 || current >= static_cast<plat::ui::LResult>(items_.size())) return -1;
  return static_cast<int32_t>(current);
}

// Must run after FillList, because it reads the selection from the list box, and setting a
// selection by message sends no change notification.
void VDlgPresentation::EnableLineButtons() {
  const bool selected = Selection() >= 0;
  plat::ui::enable_window(item(ids::kPresentationMove), selected);
  plat::ui::enable_window(item(ids::kPresentationDelete), selected);
}

void VDlgPresentation::ClearMoving() {
  plat::ui::set_window_text(item(ids::kPresentationMoving), "");
  plat::ui::enable_window(item(ids::kPresentationInsert), false);
  moving_ = -1;
}

// Only marks the item and shows its text; the order is unchanged until OnInsert.
void VDlgPresentation::OnMove() {
  const int32_t selected = Selection();
  if (selected < 0) return;
  const std::string& text = items_[static_cast<size_t>(selected)].text;
  plat::ui::set_window_text(item(ids::kPresentationMoving), text);
  plat::ui::enable_window(item(ids::kPresentationInsert), !text.empty());
  moving_ = selected;
}

void VDlgPresentation::OnInsert() {
  const int32_t selected = Selection();
  if (selected < 0 || moving_ < 0 || moving_ == selected) return;
  // The target is kept by id because the erase below can shift its index. With A B C D, moving A
  // onto C leaves B C D; C is found again at index 1, and the result is B A C D.
  const uint32_t target = items_[static_cast<size_t>(selected)].id;
  SItem moved = std::move(items_[static_cast<size_t>(moving_)]);
  items_.erase(items_.begin() + moving_);
  const auto before = std::find_if(items_.begin(), items_.end(),
                                   [target](const SItem& item) { return item.id == target; });
  items_.insert(before, std::move(moved));
  FillList();
  ClearMoving();
  EnableLineButtons();
}

void VDlgPresentation::OnDelete() {
  const int32_t selected = Selection();
  if (selected < 0) return;
  // m_current still holds the removed id, so the refill finds no match and leaves nothing
  // selected, which disables Move and Delete. A pending move is dropped too, as its index may now
  // point to another item.
  items_.erase(items_.begin() + selected);
  FillList();
  ClearMoving();
  EnableLineButtons();
}

bool VDlgPresentation::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  switch (static_cast<int32_t>(id)) {
    case ids::kPresentationList:
      if (code == plat::ctl::lbn::kSelChange) {
        // Losing the selection leaves m_current at the last chosen id.
        if (const int32_t selected = Selection(); selected >= 0) {
          m_current = items_[static_cast<size_t>(selected)].id;
        }
        EnableLineButtons();
      }
      return true;
    case ids::kPresentationMove:
      OnMove();
      return true;
    case ids::kPresentationInsert:
      OnInsert();
      return true;
    case ids::kPresentationDelete:
      OnDelete();
      return true;
    case ids::kPresentationStart:
      // Set before closing, so the flag is already in place when the dialog ends.
      m_start = true;
      on_ok();
      return true;
    default:
      return plat::dlg::Dialog::on_command(id, code, control);
  }
}
