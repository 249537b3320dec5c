#pragma once
// The data bar worked as a person works it: a folder clicked in the tree (each closed folder
// above it opened first), rows of the value list clicked (Ctrl adds one, Shift takes the rows up
// to it), a row double-clicked, and the menu a right click on the selection opens. Every click
// and key goes through the same input the desktop's mouse and keyboard enter.
//
// Belongs to the user-interface thread of the test.

#include <gtest/gtest.h>

#include <cstdint>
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
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/testing/MenuChoice.h"

namespace shell::testing {

// Shows the window and every window it lies in, as a person's screen shows them.
inline void ShowBarWindow(plat::Handle window) {
  for (; window != plat::kNullHandle; window = plat::ui::parent_of(window))
    plat::ui::show_window(window, plat::ui::sw::kShow);
}

// Shows the bar's tree (on a page that has one) and value list on the desktop; the tree, or none.
inline plat::Handle ShownBarTree(VTreeDialogbar& bar) {
  const plat::Handle tree =
      bar.GetCurrentTree() != nullptr ? bar.GetCurrentTree()->handle() : plat::kNullHandle;
  if (tree != plat::kNullHandle) ShowBarWindow(tree);
  ShowBarWindow(bar.GetValueList()->handle());
  plat::ui::pump_pending();
  return tree;
}

// Selects the folder in the data bar's tree shown: each closed folder above it opened (a click on
// it, then the Right key), then a click on its name; the tree has the keyboard then. False (after
// failing the test at the caller) when the tree does not show it.
inline bool ClickBarFolder(plat::testkit::DesktopInput& input, VTreeDialogbar& bar,
                           VTreeNode* folder,
                           std::source_location where = std::source_location::current()) {
  namespace ctl = plat::ctl;
  namespace ui = plat::ui;
  const plat::Handle tree = ShownBarTree(bar);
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

// The middle of the left end of the value list's row (where its name shows), scrolled into view
// first; nothing when the list has no such row.
inline std::optional<plat::Point> BarRowPoint(VTreeDialogbar& bar, int32_t row) {
  namespace ui = plat::ui;
  namespace ctl = plat::ctl;
  const plat::Handle list = bar.GetValueList()->handle();
  if (row < 0) return std::nullopt;
  ui::send_message(list, ctl::lvm::kEnsureVisible, static_cast<ui::WParam>(row), 0);
  plat::Rect item{};
  if (ui::send_message(list, ctl::lvm::kGetItemRect, static_cast<ui::WParam>(row),
                       reinterpret_cast<ui::LParam>(&item)) == 0)
    return std::nullopt;
  return plat::Point{item.left + 4, (item.top + item.bottom) / 2};
}

// Selects the objects' rows in the value list of their folder: a click on the folder in the
// tree, on the first row, Ctrl and a click on each other one; the list has the keyboard then.
// False (after failing the test at the caller) when a row is not there to click or not selected.
inline bool SelectBarRows(plat::testkit::DesktopInput& input, VTreeDialogbar& bar,
                          const std::vector<VData*>& objects,
                          std::source_location where = std::source_location::current()) {
  namespace ui = plat::ui;
  if (objects.empty() || !ClickBarFolder(input, bar, objects.front()->GetOwner(0), where))
    return false;
  const plat::Handle list = bar.GetValueList()->handle();
  ShowBarWindow(list);
  ui::pump_pending();
  bool first = true;
  for (VData* data : objects) {
    const std::optional<plat::Point> at = BarRowPoint(bar, bar.FindRow(data->GetDisplayName()));
    if (!at) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "the value list shows no row " << data->GetDisplayName();
      return false;
    }
    if (first) {
      input.click(list, *at);
    } else {
      input.click_with(ui::vk::kControl, list, *at);
    }
    first = false;
    ui::pump_pending();
  }
  bool selected = ui::focus_window() == list;
  for (VData* data : objects)
    selected = selected && bar.GetValueList()->IsItemSelected(bar.FindRow(data->GetDisplayName()));
  if (!selected) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "the clicks do not select the rows in the value list";
  }
  return selected;
}

// Selects every row of the folder's value list: a click on the folder in the tree, on the first
// row, then Shift and a click on the last. The data objects selected, in the rows' order; empty
// (after failing the test at the caller) when the list shows none.
inline std::vector<VData*> SelectAllBarRows(
    plat::testkit::DesktopInput& input, VTreeDialogbar& bar, VTreeNode* folder,
    std::source_location where = std::source_location::current()) {
  namespace ui = plat::ui;
  namespace ctl = plat::ctl;
  if (!ClickBarFolder(input, bar, folder, where)) return {};
  const plat::Handle list = bar.GetValueList()->handle();
  ShowBarWindow(list);
  ui::pump_pending();
  const auto rows = static_cast<int32_t>(ui::send_message(list, ctl::lvm::kGetItemCount, 0, 0));
  const std::optional<plat::Point> first = BarRowPoint(bar, 0);
  if (rows <= 0 || !first) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "the value list of " << folder->GetDisplayName() << " shows no rows";
    return {};
  }
  input.click(list, *first);
  ui::pump_pending();
  if (rows > 1) {
    const std::optional<plat::Point> last = BarRowPoint(bar, rows - 1);
    if (last) input.click_with(ui::vk::kShift, list, *last);
    ui::pump_pending();
  }
  std::vector<VData*> selected;
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    VData* data = folder->GetData(i);
    if (bar.GetValueList()->IsItemSelected(bar.FindRow(data->GetDisplayName())))
      selected.push_back(data);
  }
  return selected;
}

// A double click on the object's row of the value list, once the row is selected.
inline bool DoubleClickBarRow(plat::testkit::DesktopInput& input, VTreeDialogbar& bar,
                              VData* object,
                              std::source_location where = std::source_location::current()) {
  if (!SelectBarRows(input, bar, {object}, where)) return false;
  const std::optional<plat::Point> at = BarRowPoint(bar, bar.FindRow(object->GetDisplayName()));
  if (!at) return false;
  input.double_click(bar.GetValueList()->handle(), *at);
  plat::ui::pump_pending();
  return true;
}

// The command chosen from the menu a right click on the bar's selection opens (the tree's caret
// item when it has the keyboard, else the value list's first selected row).
inline void ChooseOnBarSelection(plat::testkit::DesktopInput& input,
                                 plat::testkit::ScriptedProvider& prompts, VTreeDialogbar& bar,
                                 uint32_t command,
                                 std::source_location where = std::source_location::current()) {
  const plat::Handle tree = ShownBarTree(bar);
  ChooseFromShortcutMenu(input, prompts, tree, bar.GetValueList()->handle(), command, where);
  plat::ui::pump_pending();
}

}  // namespace shell::testing
