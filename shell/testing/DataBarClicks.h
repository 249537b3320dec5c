#pragma once
// Folders and rows of the data bar chosen as a person chooses them: a click on the folder's item
// in the tree the bar shows (each closed folder above it opened first: a click on it, then the
// Right key), and clicks on the rows of the value list below it (Ctrl held after the first), all
// through the same input the desktop's mouse and keys enter. Belongs to the user-interface thread
// of the test.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/base/Geometry.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace shell::testing {

// Shows the data bar's tree (on a page that has one) and its value list on the desktop, with
// every window they lie in; the tree, or none.
inline plat::Handle ShowBarControls(VTreeDialogbar& bar) {
  const auto show_upwards = [](plat::Handle window) {
    for (; window != plat::kNullHandle; window = plat::ui::parent_of(window))
      plat::ui::show_window(window, plat::ui::sw::kShow);
  };
  const plat::Handle tree =
      bar.GetCurrentTree() != nullptr ? bar.GetCurrentTree()->handle() : plat::kNullHandle;
  if (tree != plat::kNullHandle) show_upwards(tree);
  show_upwards(bar.GetValueList()->handle());
  plat::ui::pump_pending();
  return tree;
}

// Selects the folder in the data bar's tree as a person does; the tree has the keyboard then.
// False (after failing the test at the caller) when the tree does not show the folder or the
// click does not select it.
inline bool ClickBarFolder(plat::testkit::DesktopInput& input, VTreeDialogbar& bar,
                           VTreeNode* folder,
                           std::source_location where = std::source_location::current()) {
  namespace ctl = plat::ctl;
  namespace ui = plat::ui;
  const plat::Handle tree = ShowBarControls(bar);
  VDataTreeCtrl* control = bar.GetCurrentTree();
  const VDataTreeCtrl::Item item =
      control != nullptr ? control->FindItem(ctl::tvi::kRoot, folder) : VDataTreeCtrl::Item{0};
  if (item == 0) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "the data bar's tree shows no "
        << (folder != nullptr ? folder->GetDisplayName() : std::string("folder"));
    return false;
  }
  // The item and the items above it, innermost first; each closed one is opened from the top.
  std::vector<VDataTreeCtrl::Item> chain;
  for (VDataTreeCtrl::Item at = item; at != 0;
       at = static_cast<VDataTreeCtrl::Item>(ui::send_message(
           tree, ctl::tvm::kGetNextItem, ctl::tvgn::kParent, static_cast<ui::LParam>(at)))) {
    chain.push_back(at);
  }
  for (size_t k = chain.size() - 1; k > 0; --k) {
    if (plat::testkit::TreeItemPoint(tree, chain[k - 1])) continue;
    const std::optional<plat::Point> parent = plat::testkit::TreeItemPoint(tree, chain[k]);
    if (!parent) break;
    input.click(tree, *parent);
    input.key(ui::vk::kRight);
    ui::pump_pending();
  }
  const std::optional<plat::Point> at = plat::testkit::TreeItemPoint(tree, item);
  if (!at) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << folder->GetDisplayName() << " cannot be shown in the data bar's tree";
    return false;
  }
  if (!plat::testkit::ReachableAt(tree, *at, where)) return false;
  input.click(tree, *at);
  ui::pump_pending();
  if (bar.GetSelectedNode() != folder || ui::focus_window() != tree) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "a click on " << folder->GetDisplayName() << " does not select it (selected: "
        << (bar.GetSelectedNode() != nullptr ? bar.GetSelectedNode()->GetDisplayName()
                                             : std::string("none"))
        << ", the tree " << (ui::focus_window() == tree ? "has" : "has not") << " the keyboard)";
    return false;
  }
  return true;
}

// Selects the objects' rows in the value list of the folder that holds the first, as a person
// does: a click on the folder in the tree, on the first object's row, then Ctrl and a click on
// each other one; the list has the focus then. False (after failing the test at the caller) when
// a row is not there or does not end up selected.
inline bool ClickBarRows(plat::testkit::DesktopInput& input, VTreeDialogbar& bar,
                         std::initializer_list<VData*> objects,
                         std::source_location where = std::source_location::current()) {
  namespace ctl = plat::ctl;
  namespace ui = plat::ui;
  if (objects.size() == 0 || !ClickBarFolder(input, bar, (*objects.begin())->GetOwner(0), where))
    return false;
  const plat::Handle list = bar.GetValueList()->handle();
  bool first = true;
  for (VData* data : objects) {
    const int32_t row = bar.FindRow(data->GetDisplayName());
    if (row < 0) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "the value list shows no row " << data->GetDisplayName();
      return false;
    }
    // Scrolled into view, then clicked (with Ctrl after the first) on the row's name.
    ui::send_message(list, ctl::lvm::kEnsureVisible, static_cast<ui::WParam>(row), 0);
    plat::Rect item{};
    ui::send_message(list, ctl::lvm::kGetItemRect, static_cast<ui::WParam>(row),
                     reinterpret_cast<ui::LParam>(&item));
    const plat::Point at{item.left + 4, (item.top + item.bottom) / 2};
    if (!plat::testkit::ReachableAt(list, at, where)) return false;
    if (first) {
      input.click(list, at);
    } else {
      input.click_with(ui::vk::kControl, list, at);
    }
    first = false;
    ui::pump_pending();
  }
  bool chosen = true;
  if (ui::focus_window() != list) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "the value list has not the keyboard after a click on its rows";
    chosen = false;
  }
  for (VData* data : objects) {
    if (!bar.GetValueList()->IsItemSelected(bar.FindRow(data->GetDisplayName()))) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "a click on the row of " << data->GetDisplayName() << " does not select it";
      chosen = false;
    }
  }
  return chosen;
}

}  // namespace shell::testing
