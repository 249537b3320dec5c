#pragma once
// A command chosen from a program's menu bar as a person chooses it: a click on the bar item
// whose menu holds the command, through the same input the desktop's mouse enters, and the
// command picked in the menu that drops (answered through the scripted prompts, which refuse an
// item the menu lacks or shows greyed). The menu is the one the frame shows at that moment (a
// report frame's when a report is active), updated by the program as it drops. A data bar's
// commands come likewise from the menu a right click on the selected item opens.

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/menu/Menu.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

namespace shell::testing {

// The menu bar's and the right click's choices of every window (platform/testkit/MenuChoice.h).
using plat::testkit::ChooseAt;
using plat::testkit::ChooseFromMenuBar;

// Right-clicks, as the desktop delivers it, the selected item of the control that has the
// keyboard (the tree's caret item, else the list's first selected row) and chooses the command in
// the menu that opens; false (after failing the test at the caller) when nothing is selected.
inline bool ChooseFromShortcutMenu(plat::testkit::DesktopInput& input,
                                   plat::testkit::ScriptedProvider& prompts, plat::Handle tree,
                                   plat::Handle list, uint32_t command,
                                   std::source_location where = std::source_location::current()) {
  namespace ctl = plat::ctl;
  namespace ui = plat::ui;
  const bool on_tree = ui::focus_window() == tree;
  const plat::Handle control = on_tree ? tree : list;
  plat::Rect row;
  if (on_tree) {
    ctl::TreeItemRect item;
    item.item = static_cast<ctl::TreeItemHandle>(
        ui::send_message(tree, ctl::tvm::kGetNextItem, ctl::tvgn::kCaret, 0));
    if (item.item != 0) {
      // Scrolled into view first, as a person does.
      ui::send_message(tree, ctl::tvm::kEnsureVisible, 0, static_cast<ui::LParam>(item.item));
      ui::send_message(tree, ctl::tvm::kGetItemRect, 1, reinterpret_cast<ui::LParam>(&item));
      row = item.rect;
    }
  } else {
    const auto first = static_cast<int64_t>(
        ui::send_message(list, ctl::lvm::kGetNextItem, static_cast<ui::WParam>(-1),
                         static_cast<ui::LParam>(ctl::lvni::kSelected)));
    if (first >= 0) {
      ui::send_message(list, ctl::lvm::kEnsureVisible, static_cast<ui::WParam>(first), 0);
      ui::send_message(list, ctl::lvm::kGetItemRect, static_cast<ui::WParam>(first),
                       reinterpret_cast<ui::LParam>(&row));
    }
  }
  if (row.is_empty()) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "nothing is selected to right-click for command " << command;
    return false;
  }
  ChooseAt(input, prompts, control, row.center(), command, where);
  return true;
}

}  // namespace shell::testing
