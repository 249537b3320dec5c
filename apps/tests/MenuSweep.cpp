/*
 * Opens a menu through callbacks, chooses its enabled commands one at a time and compares the
 * state of the program before and after each. MenuSweep::run drives this: it lists the items of a
 * snapshot, calls print() on both sides of target.choose, and looks in the quiet tables before it
 * records a finding. SweepProvider refuses the prompts a command raises and counts them; the count
 * is part of the print, so a command that merely asks something still shows as a change. Tables
 * and hooks must be set before run, which reads them as it goes.
 */
#include "apps/tests/MenuSweep.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>
#include <variant>

#include "platform/fw/Wnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/MissedLookups.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

namespace sweep {

namespace fs = std::filesystem;
namespace pr = plat::prompt;
namespace ui = plat::ui;

namespace {

// FNV-1a, folded in a few bytes at a time.
struct Hash {
  uint64_t value = 1469598103934665603ull;
  void add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
      value ^= bytes[i];
      value *= 1099511628211ull;
    }
  }
  // Hashes the object's own bytes, so it suits plain values only. A std::string takes the overload
  // below, since a non-template match is preferred.
  template <typename T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
  void add(const std::string& text) {
    // The length goes first so that neighbouring texts cannot run together: "ab" then "c" hashes
    // differently from "a" then "bc".
    add(text.size());
    add(text.data(), text.size());
  }
};

// Each row folded into one number first: the pictures are large.
void add_picture(Hash& hash, const plat::gfx::Bitmap& picture) {
  hash.add(picture.width());
  hash.add(picture.height());
  for (int32_t y = 0; y < picture.height(); ++y) {
    const uint32_t* row = picture.scanline(y);
    uint64_t sum = 0;
    // Multiplying by 31 makes the order of pixels count: a row of 1, 2 gives 33, and 2, 1 gives
    // 63. Overflow merely wraps, as the sum is unsigned.
    for (int32_t x = 0; x < picture.width(); ++x) sum = sum * 31 + row[x];
    hash.add(sum);
  }
}

// Walks depth first and takes in hidden windows too. The handle is hashed as well, so a window
// replaced by a lookalike with another handle still counts as a change.
void add_window_tree(Hash& hash, plat::Handle window) {
  hash.add(window);
  hash.add(ui::is_window_visible(window));
  hash.add(ui::window_rect(window));
  hash.add(ui::window_text(window));
  for (plat::Handle child : ui::children_of(window)) add_window_tree(hash, child);
}

void collect(const std::vector<plat::menu::MenuSnapshotItem>& items, bool enabled_only,
             std::vector<std::pair<uint32_t, std::string>>& out) {
  for (const plat::menu::MenuSnapshotItem& item : items) {
    if (item.is_separator() && !item.is_popup()) continue;
    // Tested before the descent below, so a greyed pop-up drops its whole branch, even children
    // that are not greyed themselves.
    if (enabled_only && item.is_greyed()) continue;
    if (item.is_popup()) {
      collect(item.children, enabled_only, out);
    } else if (item.id != 0) {
      out.emplace_back(item.id, item.text);
    }
  }
}

// The protected routing step of a window, reached through a member pointer as its own class
// does when a kCommand message arrives.
struct CommandAccess : plat::fw::Wnd {
  using Wnd::on_command_message;
};

}  // namespace

// ---------------------------------------------------------------- provider

void SweepProvider::note(std::string line) {
  // Each prompt except a pop-up menu passes through here. MenuSweep::print() copies the count,
  // which is how a command that only opens a dialog is seen to do something.
  ++asked_;
  last_ = std::move(line);
}

int SweepProvider::message_box(const pr::MessageBoxRequest& request) {
  note("message " + pr::describe(request));
  // Limited to the button sets that offer No; the others get the declining answer even after
  // answer_no().
  if (answer_no_ && (request.buttons == pr::kYesNoCancel || request.buttons == pr::kYesNo)) {
    return pr::kAnswerNo;
  }
  return pr::declining_answer(request.buttons);
}

pr::FileAnswer SweepProvider::choose_file(const pr::FileRequest& request) {
  note("file " + pr::describe(request));
  return pr::FileAnswer::cancelled();
}

std::optional<std::string> SweepProvider::choose_folder(const pr::FolderRequest& request) {
  note("folder " + pr::describe(request));
  return std::nullopt;
}

std::optional<plat::Color> SweepProvider::choose_color(const pr::ColorRequest& request) {
  note("colour " + pr::describe(request));
  return std::nullopt;
}

std::optional<pr::FontChoice> SweepProvider::choose_font(const pr::FontRequest& request) {
  note("font " + pr::describe(request));
  return std::nullopt;
}

// Does not call note(), so showing a menu never counts as a question. The pending choice serves
// one menu only: after choose(5) the first menu returns 5 if it can be chosen there, and the next
// returns 0.
uint32_t SweepProvider::track_popup_menu(const pr::PopupMenuRequest& request) {
  menus_.push_back(request.menu);
  const uint32_t choice = choice_;
  choice_ = 0;
  return request.menu.can_choose(choice) ? choice : 0;
}

int SweepProvider::run_dialog(const pr::DialogRequest& request) {
  note("dialog " + pr::describe(request));
  // The id is kept in a set, so a dialog asked for repeatedly is listed once.
  if (request.dialog_template == nullptr) missing_.insert(request.template_id);
  return pr::kDialogCancel;
}

std::vector<plat::menu::MenuSnapshot> SweepProvider::take_menus() {
  std::vector<plat::menu::MenuSnapshot> menus;
  // The swap leaves the member empty, so the next call returns only menus shown after this one.
  menus.swap(menus_);
  return menus;
}

// ---------------------------------------------------------------- world print

std::string WorldPrint::changes_from(const WorldPrint& before) const {
  std::string out;
  const auto add = [&out](bool differs, const char* what) {
    if (!differs) return;
    if (!out.empty()) out += ", ";
    out += what;
  };
  add(pictures != before.pictures, "screen");
  add(windows != before.windows, "windows");
  add(clipboard != before.clipboard, "clipboard");
  add(files != before.files, "files");
  add(reports != before.reports, "reports");
  add(asked != before.asked, "question");
  return out;
}

// ---------------------------------------------------------------- sweep

MenuSweep::MenuSweep(SweepProvider& provider, std::vector<std::string> folders,
                     std::function<uint64_t()> reports)
    : provider_(provider), folders_(std::move(folders)), reports_(std::move(reports)) {}

void MenuSweep::set_quiet(const std::vector<QuietItem>& unhandled,
                          const std::vector<QuietItem>& no_effect) {
  // The copied entries still point at the caller's menu strings, which must outlive the sweep.
  unhandled_ = unhandled;
  no_effect_ = no_effect;
}

void MenuSweep::set_expected(const std::vector<ExpectedItems>& expected) {
  for (const ExpectedItems& entry : expected) {
    // Entries for the same menu are merged, also across calls, whereas set_quiet replaces its
    // tables.
    expected_[entry.menu].insert(entry.ids.begin(), entry.ids.end());
  }
}

const QuietItem* MenuSweep::find(const std::vector<QuietItem>& table, const std::string& menu,
                                 uint32_t id) const {
  // The first match wins, so an entry for any menu placed early hides a later one naming this
  // menu.
  for (const QuietItem& item : table) {
    if (item.id == id && (item.menu[0] == '\0' || menu == item.menu)) return &item;
  }
  return nullptr;
}

WorldPrint MenuSweep::print() const {
  // Messages still queued are run first, so that their effects fall into this print and not into a
  // later one.
  ui::pump_pending();
  WorldPrint print;
  Hash pictures;
  Hash windows;
  const std::vector<plat::Handle> tops = ui::top_level_windows();
  windows.add(ui::window_count());
  for (plat::Handle top : tops) {
    add_window_tree(windows, top);
    // Hidden windows count in the window hash only; no picture is taken of them.
    if (!ui::is_window_visible(top)) continue;
    ui::update_window(top);
    if (std::shared_ptr<plat::gfx::Bitmap> picture = ui::compose_window(top)) {
      add_picture(pictures, *picture);
    }
  }
  print.pictures = pictures.value;
  print.windows = windows.value;

  Hash clipboard;
  if (ui::open_clipboard(plat::kNullHandle)) {
    for (uint32_t format : ui::clipboard_formats()) {
      clipboard.add(format);
      const ui::ClipboardData data = ui::get_clipboard_data(format);
      if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&data)) {
        clipboard.add(bytes->size());
        clipboard.add(bytes->data(), bytes->size());
      } else if (const auto* bitmap = std::get_if<std::shared_ptr<plat::gfx::Bitmap>>(&data)) {
        if (*bitmap) add_picture(clipboard, **bitmap);
      } else {
        // For other kinds of data only the kind is hashed, so a change of content within such a
        // kind does not show.
        clipboard.add(data.index());
      }
    }
    ui::close_clipboard();
  }
  print.clipboard = clipboard.value;

  Hash files;
  for (const std::string& folder : folders_) {
    std::error_code error;
    std::vector<std::pair<std::string, uintmax_t>> found;
    // An error ends the walk of this folder and keeps what was found so far; a folder that cannot
    // be opened adds nothing.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      std::error_code size_error;
      const uintmax_t size = it->is_regular_file() ? it->file_size(size_error) : 0;
      found.emplace_back(it->path().string(), size_error ? 0 : size);
    }
    // Directory iteration has no specified order; without sorting, two prints of the same files
    // could differ. As only path and size are hashed, a rewrite that keeps the size goes
    // unnoticed.
    std::sort(found.begin(), found.end());
    for (const auto& [path, size] : found) {
      files.add(path);
      files.add(size);
    }
  }
  print.files = files.value;
  print.reports = reports_ ? reports_() : 0;
  print.asked = provider_.asked();
  return print;
}

void MenuSweep::run(const SweepTarget& target) {
  ++menus_;
  std::optional<plat::menu::MenuSnapshot> shown = target.open();
  if (!shown) {
    findings_.push_back(target.menu + ": the menu does not open");
    return;
  }
  // Items the menu must offer.
  if (const auto it = expected_.find(target.menu); it != expected_.end()) {
    std::set<uint32_t> present;
    // Greyed items count as present here: the check is that the menu holds them, not that they can
    // be chosen.
    for (const auto& [id, text] : command_items(*shown, false)) present.insert(id);
    for (uint32_t id : it->second) {
      if (present.count(id) == 0) {
        findings_.push_back(target.menu + ": " + std::to_string(id) + " is missing");
      }
    }
  }
  for (const auto& [id, text] : command_items(*shown, false)) {
    if (text.empty()) findings_.push_back(target.menu + ": " + std::to_string(id) + " has no text");
    if (target.routed && !target.routed(id)) {
      if (const QuietItem* quiet = find(unhandled_, target.menu, id)) {
        // Recorded under the table entry's own menu, not target.menu, because stale_quiet_items()
        // looks entries up by that key.
        quiet_used_.insert({quiet->menu, quiet->id});
      } else {
        findings_.push_back(target.menu + ": " + std::to_string(id) + " \"" + text +
                            "\": no handler (shown greyed)");
      }
    }
  }

  std::vector<std::pair<uint32_t, std::string>> items = command_items(*shown, true);
  // Moves the set_last items to the end and keeps the order otherwise: 10, 20, 30 with 10 in last_
  // becomes 20, 30, 10.
  std::stable_partition(items.begin(), items.end(),
                        [this](const auto& item) { return last_.count(item.first) == 0; });
  std::set<uint32_t> done;
  for (size_t index = 0; index < items.size(); ++index) {
    const auto& [id, text] = items[index];
    // An id that appears twice in the menu is chosen only once.
    if (!done.insert(id).second) continue;
    const std::string name = target.menu + ": " + std::to_string(id) + " \"" + text + "\"";
    if (const auto skip = not_chosen_.find(id); skip != not_chosen_.end()) {
      // Without a probe these items pass unchecked.
      if (probe_ && !probe_(id)) findings_.push_back(name + ": no handler");
      continue;
    }
    // The menu again, as it shows now: an earlier command may have greyed or taken the item.
    std::optional<plat::menu::MenuSnapshot> now = target.open();
    if (!now || !now->can_choose(id)) continue;
    // Emptied before the first print: otherwise copying what the clipboard already holds would
    // leave both prints equal and look like no effect.
    if (empty_clipboard_first_.count(id) != 0 && ui::open_clipboard(plat::kNullHandle)) {
      ui::empty_clipboard();
      ui::close_clipboard();
    }
    // Taken after the menu was reopened and the clipboard emptied, so that neither is mistaken for
    // an effect of the command.
    const WorldPrint before = print();
    ++chosen_;
    if (std::getenv("SWEEP_VERBOSE") != nullptr) std::cerr << "sweep: " << name << std::endl;
    const bool handled = target.choose(id);
    const WorldPrint after = print();
    if (const char* folder = std::getenv("SWEEP_PICTURES")) {
      int n = 0;
      for (plat::Handle top : ui::top_level_windows()) {
        if (!ui::is_window_visible(top)) continue;
        // Named by running count, id and window: the third command chosen, id 120, gives
        // "3-120-0.png" for its first visible window.
        ui::write_window_png(top, std::string(folder) + "/" + std::to_string(chosen_) + "-" +
                                      std::to_string(id) + "-" + std::to_string(n++) + ".png");
      }
    }
    const std::string changes = after.changes_from(before);
    if (!handled) {
      if (const QuietItem* quiet = find(unhandled_, target.menu, id)) {
        quiet_used_.insert({quiet->menu, quiet->id});
      } else {
        findings_.push_back(name + ": no handler answers it");
      }
    } else if (changes.empty()) {
      if (const QuietItem* quiet = find(no_effect_, target.menu, id)) {
        quiet_used_.insert({quiet->menu, quiet->id});
      } else {
        findings_.push_back(name + ": handled, but nothing changes");
      }
    }
    // Nothing is restored after the last entry, so the caller gets the program as that command
    // left it. A failed restore abandons the remaining items.
    if (index + 1 < items.size() && target.restore && !target.restore()) {
      findings_.push_back(target.menu + ": cannot be opened again after " + std::to_string(id));
      return;
    }
  }
}

std::vector<std::string> MenuSweep::stale_quiet_items() const {
  std::vector<std::string> stale;
  for (const std::vector<QuietItem>* table : {&unhandled_, &no_effect_}) {
    for (const QuietItem& item : *table) {
      // An entry is marked used only when it excused something during run(), so call this after
      // all menus have been swept.
      if (quiet_used_.count({item.menu, item.id}) == 0) {
        stale.push_back(std::string(item.menu) + ": " + std::to_string(item.id));
      }
    }
  }
  return stale;
}

std::vector<std::pair<uint32_t, std::string>> command_items(const plat::menu::MenuSnapshot& menu,
                                                            bool enabled_only) {
  std::vector<std::pair<uint32_t, std::string>> out;
  collect(menu.items, enabled_only, out);
  return out;
}

MissedLookups::MissedLookups() {
  // The observer captures this object, so the destructor has to detach it; its body runs before
  // seen_ is destroyed.
  plat::res::set_missed_lookup_observer(
      [this](const plat::res::ResourceModule& module, plat::res::LookupKind kind, uint32_t id) {
        seen_.insert(module.name() + " " + plat::res::lookup_kind_name(kind) + " " +
                     std::to_string(id));
#if defined(__SANITIZE_ADDRESS__)
        // Where the code asked: SWEEP_TRACE_LOOKUPS=1 prints the stack of each miss.
        if (std::getenv("SWEEP_TRACE_LOOKUPS")) __sanitizer_print_stack_trace();
#endif
      });
}

MissedLookups::~MissedLookups() { plat::res::set_missed_lookup_observer({}); }

bool send_command(plat::fw::Wnd& window, uint32_t id) {
  using Step = bool (plat::fw::Wnd::*)(ui::WParam, ui::LParam);
  // The using-declaration only opens access: the pointer still has the type of a Wnd member, so it
  // applies to any Wnd without a cast.
  const Step step = &CommandAccess::on_command_message;
  const bool handled = (window.*step)(ui::make_wparam(id, 0), 0);
  // Runs what the command posted before returning, so the caller sees its finished effect.
  ui::pump_pending();
  return handled;
}

void right_click(plat::testkit::DesktopInput& input, plat::Handle window, int32_t x, int32_t y) {
  input.click(window, {x, y}, ui::MouseButton::Right);
  ui::pump_pending();
}

}  // namespace sweep
