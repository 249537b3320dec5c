#pragma once
// A command chosen from a menu as a person chooses it: a click on the menu bar's item whose menu
// holds the command, or a right click on the window at a point, through the same input the
// desktop's mouse enters (DesktopInput), and the command picked in the menu that opens (answered
// through the scripted prompts, which refuse an item the menu lacks or shows greyed). The menu is
// the one the program builds at that moment. A test that asks what a menu offers opens it the
// same way and reads it as it shows, closing it again without a choice.
//
//   testkit::ChooseAt(input, prompts(), tree, point, kCmdDelete);
//   const menu::MenuSnapshot shown = testkit::MenuAt(input, prompts(), tree, point);
//   EXPECT_TRUE(shown.can_choose(kCmdPaste));
//
// Belongs to the user-interface thread of the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <source_location>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ctl/TreeView.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

namespace plat::testkit {

// The middle of the bar item (in the frame's client coordinates, where the desktop's click
// lands) whose menu holds `command` on the top-level `frame`; false when no bar item's menu holds
// it.
inline bool MenuBarItemHolding(Handle frame, uint32_t command, Point& client) {
  menu::Menu* bar = ui::window_menu(frame);
  for (const ui::MenuBarItem& item :
       bar ? ui::menu_bar_items(frame) : std::vector<ui::MenuBarItem>{}) {
    menu::Menu* sub = bar->sub_menu(item.index);
    if (sub == nullptr || !sub->find(command)) continue;
    const Point screen =
        ui::window_rect(frame).top_left() +
        Point{(item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2};
    const Point client_origin = ui::client_to_screen(frame, ui::client_rect(frame)).top_left();
    client = screen - client_origin;
    return true;
  }
  return false;
}

// Clicks the bar item whose menu holds `command` on the top-level `frame` and chooses it; false
// (after failing the test at the caller) when no bar item's menu holds it.
inline bool ChooseFromMenuBar(DesktopInput& input, ScriptedProvider& prompts, Handle frame,
                              uint32_t command,
                              std::source_location where = std::source_location::current()) {
  Point at;
  if (!MenuBarItemHolding(frame, command, at)) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "no menu of the frame's bar holds command " << command;
    return false;
  }
  prompts.expect_popup_menu_next(where).with_item(command).choose(command);
  input.click(frame, at);
  return true;
}

// Whether the point (client coordinates) is the window's own or one of its children's, as the
// desktop would deliver a click there; fails the test at the caller when it is covered or off
// screen.
inline bool ReachableAt(Handle window, Point client, std::source_location where) {
  const Handle under = ui::window_from_point(ui::client_to_screen(window, client));
  if (under == window || ui::is_child(window, under)) return true;
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "the point to right-click is covered or off screen";
  return false;
}

// Right-clicks the window at the point (client coordinates), as the desktop delivers the click,
// and chooses the command in the menu that opens.
inline void ChooseAt(DesktopInput& input, ScriptedProvider& prompts, Handle window, Point client,
                     uint32_t command,
                     std::source_location where = std::source_location::current()) {
  if (!ReachableAt(window, client, where)) return;
  prompts.expect_popup_menu_next(where).with_item(command).choose(command);
  input.click(window, client, ui::MouseButton::Right);
}

// The menu a right click on the window at the point (client coordinates) opens, as it shows,
// closed again without a choice; empty (after failing the test at the caller) when no menu opens.
inline menu::MenuSnapshot MenuAt(DesktopInput& input, ScriptedProvider& prompts, Handle window,
                                 Point client,
                                 std::source_location where = std::source_location::current()) {
  if (!ReachableAt(window, client, where)) return {};
  const size_t before = prompts.transcript().size();
  prompts.expect_popup_menu_next(where);
  input.click(window, client, ui::MouseButton::Right);
  const std::vector<PromptRecord>& said = prompts.transcript();
  for (size_t i = said.size(); i > before; --i) {
    if (const prompt::PopupMenuRequest* popup = said[i - 1].popup_menu()) return popup->menu;
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "no menu opened at the right click";
  return {};
}

// The middle of a tree item's label, in the tree's client coordinates, scrolled into view first
// as a person scrolls to it; nothing when the item is not shown (a closed parent's child).
inline std::optional<Point> TreeItemPoint(Handle tree, ctl::TreeItemHandle item) {
  if (item == 0) return std::nullopt;
  ui::send_message(tree, ctl::tvm::kEnsureVisible, 0, static_cast<ui::LParam>(item));
  ctl::TreeItemRect label;
  label.item = item;
  if (ui::send_message(tree, ctl::tvm::kGetItemRect, 1, reinterpret_cast<ui::LParam>(&label)) ==
          0 ||
      label.rect.is_empty())
    return std::nullopt;
  return label.rect.center();
}

}  // namespace plat::testkit
