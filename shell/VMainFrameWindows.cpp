// The main frame's way to every open report: "More Windows..." after the Window menu's list of
// reports, and the keys that bring the next or previous report to the front.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fw/Document.h"
#include "platform/fw/MdiChild.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgSelectWindow.h"
#include "shell/VMainFrame.h"

namespace {

namespace ui = plat::ui;

constexpr uint32_t kF6 = ui::vk::kF1 + 5;

// A report's window as the Window menu names it: its report's title, else its caption.
std::string TitleOf(const plat::fw::MdiChild& child) {
  const plat::fw::Document* document = child.active_document();
  std::string title = document != nullptr ? document->title() : std::string();
  if (title.empty() && child.has_window()) title = ui::window_text(child.handle());
  return title;
}

// The pop-up is the Window menu: it holds the arrange commands the framework lists reports in.
bool IsWindowMenu(const plat::menu::Menu& popup) {
  return popup.position_of(plat::fw::MdiFrame::kCommandCascade) >= 0 ||
         popup.position_of(plat::fw::MdiFrame::kCommandTile) >= 0 ||
         popup.position_of(plat::fw::MdiFrame::kCommandArrange) >= 0;
}

}  // namespace

void VMainFrame::DropMoreWindows(plat::menu::Menu& popup) {
  for (int at = popup.count() - 1; at >= 0; --at) {
    if (popup.item_id(at) == kCmdMoreWindows)
      popup.remove(static_cast<uint32_t>(at), plat::menu::kByPosition);
  }
}

void VMainFrame::ListMoreWindows(plat::menu::Menu& popup) {
  DropMoreWindows(popup);
  if (!IsWindowMenu(popup)) return;
  if (children().size() <= static_cast<size_t>(kListedChildren)) return;
  popup.append(plat::menu::kString, kCmdMoreWindows,
               plat::res::load_string(resources::ids::kShellMoreWindows));
}

void VMainFrame::BringToFront(plat::fw::MdiChild& child) {
  activate_child(&child);
  if (child.has_window()) ui::set_focus(child.handle());
}

void VMainFrame::OnMoreWindows() {
  std::vector<std::string> titles;
  int32_t current = -1;
  for (const auto& child : children()) {
    if (child.get() == active_child()) current = static_cast<int32_t>(titles.size());
    titles.push_back(TitleOf(*child));
  }
  if (titles.empty()) return;
  VDlgSelectWindow dialog(std::move(titles), current, handle());
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  const int32_t chosen = dialog.GetChosen();
  // A report closed while the list was open is no longer there to choose.
  if (chosen < 0 || static_cast<size_t>(chosen) >= children().size()) return;
  BringToFront(*children()[static_cast<size_t>(chosen)]);
}

bool VMainFrame::ActivateNextReport(bool forward) {
  const auto& all = children();
  if (all.size() < 2) return false;
  size_t at = 0;
  while (at < all.size() && all[at].get() != active_child()) ++at;
  size_t next = 0;
  if (at == all.size()) {
    next = forward ? 0 : all.size() - 1;
  } else {
    next = forward ? (at + 1) % all.size() : (at + all.size() - 1) % all.size();
  }
  BringToFront(*all[next]);
  return true;
}

bool VMainFrame::translate_accelerator(const plat::ui::Message& m) {
  // Ctrl+F6 and Ctrl+Tab go through the reports, as on every multi-document desktop program,
  // wherever the keyboard is in the frame while a report is open.
  if (m.message == ui::msg::kKeyDown && (m.wparam == kF6 || m.wparam == ui::vk::kTab) &&
      ui::key_state(ui::vk::kControl) < 0 && ui::key_state(ui::vk::kMenu) >= 0 &&
      active_child() != nullptr) {
    ActivateNextReport(ui::key_state(ui::vk::kShift) >= 0);
    return true;
  }
  return MdiFrame::translate_accelerator(m);
}
