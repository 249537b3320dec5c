#pragma once
// A command chosen from a program's menu bar as a person chooses it: a click on the bar item
// whose menu holds the command, through the same input the desktop's mouse enters, and the
// command picked in the menu that drops (answered through the scripted prompts, which refuse an
// item the menu lacks or shows greyed). The menu is the one the frame shows at that moment (a
// report frame's when a report is active), updated by the program as it drops. A data bar's
// commands come likewise from the menu a right click on the selected item opens. A test that
// checks a command is greyed or absent reads the menu as a click opens it, choosing nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/fw/MdiFrame.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuSnapshot.h"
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
using plat::testkit::MenuBarItemHolding;

// The control of the two that has the keyboard (the tree, else the list) and the middle of its
// selected item (the tree's caret item, else the list's first selected row), scrolled into view
// first as a person does; false when nothing is selected there.
inline bool SelectedItemAt(plat::Handle tree, plat::Handle list, plat::Handle& control,
                           plat::Point& client) {
  namespace ctl = plat::ctl;
  namespace ui = plat::ui;
  const bool on_tree = ui::focus_window() == tree;
  control = on_tree ? tree : list;
  plat::Rect row;
  if (on_tree) {
    ctl::TreeItemRect item;
    item.item = static_cast<ctl::TreeItemHandle>(
        ui::send_message(tree, ctl::tvm::kGetNextItem, ctl::tvgn::kCaret, 0));
    if (item.item != 0) {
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
  client = row.center();
  return !row.is_empty();
}

// Right-clicks, as the desktop delivers it, the selected item of the control that has the
// keyboard (the tree's caret item, else the list's first selected row) and chooses the command in
// the menu that opens; false (after failing the test at the caller) when nothing is selected.
inline bool ChooseFromShortcutMenu(plat::testkit::DesktopInput& input,
                                   plat::testkit::ScriptedProvider& prompts, plat::Handle tree,
                                   plat::Handle list, uint32_t command,
                                   std::source_location where = std::source_location::current()) {
  plat::Handle control = plat::kNullHandle;
  plat::Point at;
  if (!SelectedItemAt(tree, list, control, at)) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "nothing is selected to right-click for command " << command;
    return false;
  }
  ChooseAt(input, prompts, control, at, command, where);
  return true;
}

// The menu that opened last, as it showed, once a click opened it and the person chose nothing;
// empty (after failing the test at the caller) when no menu opened.
inline plat::menu::MenuSnapshot MenuLastShown(plat::testkit::ScriptedProvider& prompts,
                                              size_t requests_before, std::source_location where) {
  const auto& transcript = prompts.transcript();
  if (transcript.size() > requests_before && transcript.back().popup_menu() != nullptr) {
    return transcript.back().popup_menu()->menu;
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no menu opened";
  return {};
}

// The menu a right click at the point (client coordinates) of the window opens, as it shows; the
// person closes it choosing nothing.
inline plat::menu::MenuSnapshot ShowMenuAt(
    plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts,
    plat::Handle window, plat::Point client,
    std::source_location where = std::source_location::current()) {
  return plat::testkit::MenuAt(input, prompts, window, client, where);
}

// The menu a right click on the selected item opens (see ChooseFromShortcutMenu), as it shows;
// the person closes it choosing nothing. Empty (after failing the test at the caller) when
// nothing is selected.
inline plat::menu::MenuSnapshot ShowShortcutMenu(
    plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts, plat::Handle tree,
    plat::Handle list, std::source_location where = std::source_location::current()) {
  plat::Handle control = plat::kNullHandle;
  plat::Point at;
  if (!SelectedItemAt(tree, list, control, at)) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "nothing is selected to right-click";
    return {};
  }
  return ShowMenuAt(input, prompts, control, at, where);
}

// The menu of the frame's bar that holds the command, as it drops when its bar item is clicked
// (updated by the program as it drops); the person closes it choosing nothing. Empty (after
// failing the test at the caller) when no menu of the bar holds the command.
inline plat::menu::MenuSnapshot ShowMenuBarMenu(
    plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts,
    plat::Handle frame, uint32_t command,
    std::source_location where = std::source_location::current()) {
  plat::Point at;
  if (!MenuBarItemHolding(frame, command, at)) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "no menu of the frame's bar holds command " << command;
    return {};
  }
  const size_t before = prompts.transcript().size();
  prompts.expect_popup_menu_next(where);
  input.click(frame, at);
  return MenuLastShown(prompts, before, where);
}

// The Window menu's entry of the report frame whose caption ends with the title, as the menu
// drops; 0 (after failing the test at the caller) when the menu lists no such frame.
inline uint32_t WindowMenuEntry(plat::testkit::DesktopInput& input,
                                plat::testkit::ScriptedProvider& prompts, plat::Handle frame,
                                const std::string& title,
                                std::source_location where = std::source_location::current()) {
  const plat::menu::MenuSnapshot window =
      ShowMenuBarMenu(input, prompts, frame, plat::fw::MdiFrame::kCommandCascade, where);
  plat::ui::pump_pending();
  uint32_t entry = 0;
  for (const plat::menu::MenuSnapshotItem& item : window.items) {
    const std::string& text = item.text;
    if (item.id >= plat::fw::MdiFrame::kFirstChildCommand && text.size() > title.size() &&
        text.compare(text.size() - title.size(), std::string::npos, title) == 0)
      entry = item.id;
  }
  if (entry == 0) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "the Window menu lists no " << title << "\n"
        << window.to_string();
  }
  return entry;
}

}  // namespace shell::testing
