/*
 * Turns each menu the sweep visits into a SweepTarget, a set of callbacks that show the menu,
 * carry out one of its commands and report whether the menu's subject is still there. Tree
 * searches pick the folders and objects to visit, and their paths, not their pointers, go into the
 * targets, because a command may have the report made over. Menu bar targets read the frame's menu
 * directly. Data bar and pane targets click with the test's input and take the menu that the
 * provider records, and they click again before each command. Only menu bar targets set the routed
 * callback.
 */
#include "apps/tests/SweepSupport.h"

#include <map>
#include <memory>
#include <set>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/base/Geometry.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/Document.h"
#include "platform/fw/Wnd.h"
#include "platform/menu/Menu.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"

namespace sweep {

namespace ui = plat::ui;

namespace {

// Goes depth first: a folder's data objects come before its subfolders, and a subfolder is
// reported before its own contents. The starting folder is never passed to on_folder, though its
// data objects do reach on_data.
void walk(VTreeNode* folder, const std::function<void(VTreeNode*)>& on_folder,
          const std::function<void(VData*)>& on_data) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    if (VData* data = folder->GetData(i)) on_data(data);
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    VTreeNode* child = folder->GetChild(i);
    if (child == nullptr) continue;
    on_folder(child);
    walk(child, on_folder, on_data);
  }
}

// The exclusive-or comes before the multiplication, so the same values in another order normally
// give another result. Unsigned overflow simply wraps.
uint64_t mix(uint64_t hash, uint64_t value) { return (hash ^ value) * 1099511628211ull; }

// The menu the provider saw last, after the action that shows it.
std::optional<plat::menu::MenuSnapshot> shown_by(SweepProvider& provider,
                                                 const std::function<void()>& action) {
  // Discards the menus left by earlier steps, so that a menu found after the action belongs to
  // that action.
  provider.take_menus();
  provider.choose(0);
  action();
  std::vector<plat::menu::MenuSnapshot> menus = provider.take_menus();
  if (menus.empty()) return std::nullopt;
  // When the action brought up several menus in turn, the last one counts.
  return menus.back();
}

// What the data bar does with a command chosen from its menu: its own, or the frame's.
bool bar_command(VTreeDialogbar& bar, VMainFrame& frame, uint32_t id) {
  // The bar gets the first try. Only a command it declines goes to the frame, so false means that
  // neither handled it.
  if (bar.ExecuteCommand(id)) {
    ui::pump_pending();
    return true;
  }
  return send_command(frame, id);
}

}  // namespace

// Paths are compared in the form GetPath(false, 0) gives, so callers must build theirs with the
// same arguments. If several elements share a path, the first in walk order wins. The root itself
// is never a match.
VDataBarElement* FindElement(VTreeNode* root, const std::string& path) {
  if (root == nullptr) return nullptr;
  VDataBarElement* found = nullptr;
  walk(
      root,
      [&](VTreeNode* folder) {
        if (found == nullptr && folder->GetPath(false, 0) == path) found = folder;
      },
      [&](VData* data) {
        if (found == nullptr && data->GetPath(false, 0) == path) found = data;
      });
  return found;
}

std::vector<VTreeNode*> FoldersByKind(VTreeNode* root) {
  std::vector<VTreeNode*> out;
  if (root == nullptr) return out;
  // The key joins class and element type: a VTreeNode and a VEventContext that both have type 28
  // count as two kinds, and a second VEventContext 28 is left out.
  std::set<std::pair<std::string, uint32_t>> seen;
  walk(
      root,
      [&](VTreeNode* folder) {
        if (seen.insert({folder->GetClassName(), folder->GetElementType()}).second) {
          out.push_back(folder);
        }
      },
      [](VData*) {});
  return out;
}

std::vector<VData*> ObjectsByClass(VTreeNode* root) {
  std::vector<VData*> out;
  if (root == nullptr) return out;
  std::set<std::string> seen;
  walk(
      root, [](VTreeNode*) {},
      [&](VData* data) {
        if (seen.insert(data->GetClassName()).second) out.push_back(data);
      });
  return out;
}

// A VTreeNode of type 1 gives "folder VTreeNode 1". The tests' tables of expected and quiet items
// spell menu names this way, so a change of format must be made there too.
std::string FolderMenuName(const VTreeNode& folder) {
  return "folder " + folder.GetClassName() + " " + std::to_string(folder.GetElementType());
}

uint64_t ReportsPrint(VValdrinApp& app) {
  uint64_t hash = 1469598103934665603ull;
  for (const auto& doc_template : app.doc_templates()) {
    for (const auto& document : doc_template->documents()) {
      // An unmodified document still mixes in 1, so even one with an empty title adds a step to
      // the print.
      hash = mix(hash, document->is_modified() ? 2 : 1);
      // The cast keeps each byte within 0 to 255. Where char is signed, byte 0xC3 would otherwise
      // widen to a huge 64-bit value and the print would differ between platforms.
      for (char c : document->title()) hash = mix(hash, static_cast<uint8_t>(c));
    }
  }
  return hash;
}

bool RestoreMenuBar(VMainFrame* frame) {
  if (frame == nullptr || !frame->has_window()) return false;
  // The command is a toggle, so it is sent only when the bar is missing; sent with the bar
  // present, it would hide it. The result comes from looking at the window again, not from the
  // command's answer.
  if (ui::window_menu(frame->handle()) == nullptr) send_command(*frame, kToggleMenuBar);
  return ui::window_menu(frame->handle()) != nullptr;
}

SweepTarget MenuBarTarget(const std::string& name, FrameFinder frame) {
  SweepTarget target;
  target.menu = name;
  target.open = [frame]() -> std::optional<plat::menu::MenuSnapshot> {
    VMainFrame* main = frame();
    plat::menu::Menu* menu = main != nullptr ? ui::window_menu(main->handle()) : nullptr;
    if (menu == nullptr) return std::nullopt;
    // The items' states are refreshed before the snapshot copies them. A menu found here implies a
    // frame, so main is not null.
    main->update_menu(*menu);
    return menu->snapshot();
  };
  target.choose = [frame](uint32_t id) {
    VMainFrame* main = frame();
    return main != nullptr && send_command(*main, id);
  };
  target.restore = [frame]() { return RestoreMenuBar(frame()); };
  target.routed = [frame](uint32_t id) {
    VMainFrame* main = frame();
    if (main == nullptr) return false;
    bool updated = false;
    main->query_state(id, &updated);
    // A command counts as routed if something answered the state query or a handler exists for it;
    // either is enough.
    return updated || main->has_command_handler(id);
  };
  return target;
}

namespace {

// The data bar's menu of an element, as a person opens it: a click on the folder's item in the
// bar's tree (on the object's row in its value list), then a right click on it.
SweepTarget BarTarget(const std::string& name, FrameFinder frame,
                      std::function<VDataBarElement*()> element, bool in_list,
                      plat::testkit::DesktopInput& input, SweepProvider& provider) {
  // The finders are copied into the callbacks, but input and provider are held by reference and
  // must outlive the target.
  SweepTarget target;
  target.menu = name;
  const auto select = [frame, element, in_list, &input]() -> VTreeDialogbar* {
    VMainFrame* main = frame();
    VTreeDialogbar* bar = main != nullptr ? main->GetTreeDialogbar() : nullptr;
    if (bar == nullptr) return nullptr;
    VDataBarElement* chosen = element();
    auto* object = dynamic_cast<VData*>(chosen);
    auto* folder = dynamic_cast<VTreeNode*>(chosen);
    // An element of the wrong kind fails its cast and selects nothing. An object also needs an
    // owner.
    const bool selected =
        in_list ? object != nullptr && object->GetOwnerCount() > 0 &&
                      shell::testing::SelectBarRows(input, *bar, {object})
                : folder != nullptr && shell::testing::ClickBarFolder(input, *bar, folder);
    return selected ? bar : nullptr;
  };
  // The right click on the selected item; false when nothing is selected to click.
  const auto right_click_selection = [&input](VTreeDialogbar& bar) {
    plat::Handle control = plat::kNullHandle;
    plat::Point at;
    if (bar.GetCurrentTree() == nullptr ||
        !shell::testing::SelectedItemAt(bar.GetCurrentTree()->handle(),
                                        bar.GetValueList()->handle(), control, at)) {
      return false;
    }
    input.click(control, at, ui::MouseButton::Right);
    // The click is processed here, within the action, so that the menu has come up before shown_by
    // collects it.
    ui::pump_pending();
    return true;
  };
  target.open = [select, right_click_selection,
                 &provider]() -> std::optional<plat::menu::MenuSnapshot> {
    VTreeDialogbar* bar = select();
    if (bar == nullptr) return std::nullopt;
    // The click's result can be dropped: without a click no menu is recorded, and shown_by returns
    // none.
    return shown_by(provider, [&] { right_click_selection(*bar); });
  };
  target.choose = [select, right_click_selection, frame, &provider](uint32_t id) {
    // The right click sets what the menu acts on; the command then goes where the menu's choice
    // goes (the bar's own commands, else the frame's routing), which tells whether it was
    // handled.
    VTreeDialogbar* bar = select();
    if (bar == nullptr || !shown_by(provider, [&] { right_click_selection(*bar); })) return false;
    return bar_command(*bar, *frame(), id);
  };
  // The lookup itself does the restoring, since the finder makes the tree again when the path is
  // gone.
  target.restore = [element]() { return element() != nullptr; };
  return target;
}

}  // namespace

SweepTarget FolderTarget(const std::string& name, FrameFinder frame, const std::string& path,
                         ElementFinder find, plat::testkit::DesktopInput& input,
                         SweepProvider& provider) {
  // False selects through the bar's tree, so the path must lead to a folder.
  return BarTarget(
      name, std::move(frame), [find, path]() { return find(path); }, false, input, provider);
}

SweepTarget ObjectTarget(const std::string& name, FrameFinder frame, const std::string& path,
                         ElementFinder find, plat::testkit::DesktopInput& input,
                         SweepProvider& provider) {
  // True selects through the value list, so the path must lead to a data object.
  return BarTarget(
      name, std::move(frame), [find, path]() { return find(path); }, true, input, provider);
}

SweepTarget PaneTarget(const std::string& name, std::function<plat::fw::Wnd*()> pane,
                       plat::testkit::DesktopInput& input, SweepProvider& provider) {
  SweepTarget target;
  target.menu = name;
  const auto click = [pane, &input]() {
    plat::fw::Wnd* window = pane();
    if (window == nullptr || !window->has_window()) return;
    const plat::Rect area = ui::client_rect(window->handle());
    const plat::Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    // Screen coordinates serve as the common reference, because each child window measures from
    // its own corner.
    const plat::Point screen = ui::client_to_screen(window->handle(), middle);
    // The window a person's click lands in: the deepest child at the point.
    plat::Handle under = window->handle();
    for (;;) {
      const plat::Handle child =
          ui::child_window_from_point(under, ui::screen_to_client(under, screen));
      // A window with no child at the point may return itself; without the second test the loop
      // would never end.
      if (child == plat::kNullHandle || child == under) break;
      under = child;
    }
    // The pane a person clicks in has the keyboard.
    ui::set_focus(under);
    // The click needs the point as the deepest window measures it: the middle (200, 150) of a 400
    // by 300 pane is (150, 130) in a child placed at (50, 20).
    const plat::Point at = ui::screen_to_client(under, screen);
    right_click(input, under, at.x, at.y);
  };
  target.open = [&provider, click]() { return shown_by(provider, click); };
  target.choose = [&provider, pane, click](uint32_t id) {
    // The click sets what the menu acts on; the command then goes through the pane's routing
    // as the menu's choice does.
    if (!shown_by(provider, click)) return false;
    plat::fw::Wnd* window = pane();
    // The command goes to the pane, not to the child window that took the click.
    return window != nullptr && send_command(*window, id);
  };
  target.restore = [pane]() { return pane() != nullptr; };
  return target;
}

}  // namespace sweep
