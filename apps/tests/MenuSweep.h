#pragma once
// The menu sweep: every menu a program builds is opened as a person opens it, and each of its
// enabled items is chosen in turn. For each item the sweep checks that the program's command
// routing answers it, and that the command changes something a person can tell (the screen, the
// windows, a question asked, the clipboard, a file, a report's modified mark), unless the item is
// in the table of items that rightly do nothing. It also checks that each menu holds the items it
// must offer.
//
// For a reader of a failing sweep: SWEEP_VERBOSE=1 names each item as it is chosen,
// SWEEP_PICTURES=<folder> keeps a picture of the screen after each, and SWEEP_TRACE_LOOKUPS=1
// prints where the code asked the resources for an id they do not hold.
//
// Questions are answered by a provider that declines every one and notes each (a dialog asked
// without a template in the current resources is a finding of its own), so no command waits for
// a person and none goes further than a person who says Cancel lets it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Provider.h"
#include "platform/testkit/DesktopInput.h"

namespace plat::fw {
class Wnd;
}

namespace sweep {

// Declines every question and notes it; pop-up menus are noted and answered with the command the
// sweep is choosing (0 while it only looks at the menu).
class SweepProvider : public plat::prompt::Provider {
 public:
  int message_box(const plat::prompt::MessageBoxRequest& request) override;
  plat::prompt::FileAnswer choose_file(const plat::prompt::FileRequest& request) override;
  std::optional<std::string> choose_folder(const plat::prompt::FolderRequest& request) override;
  std::optional<plat::Color> choose_color(const plat::prompt::ColorRequest& request) override;
  std::optional<plat::prompt::FontChoice> choose_font(
      const plat::prompt::FontRequest& request) override;
  uint32_t track_popup_menu(const plat::prompt::PopupMenuRequest& request) override;
  int run_dialog(const plat::prompt::DialogRequest& request) override;

  // Questions asked so far (pop-up menus not counted).
  int asked() const { return asked_; }
  // The last question, one line.
  const std::string& last() const { return last_; }
  // Dialogs asked for without a template, by id.
  const std::set<uint32_t>& dialogs_without_template() const { return missing_; }
  // The menus shown since the last call, in order.
  std::vector<plat::menu::MenuSnapshot> take_menus();
  // From now on a question with a No button is answered No (a person leaving without saving).
  void answer_no() { answer_no_ = true; }
  // The answer to the next pop-up menus (0: dismissed).
  void choose(uint32_t command) { choice_ = command; }

 private:
  void note(std::string line);

  int asked_ = 0;
  std::string last_;
  std::set<uint32_t> missing_;
  std::vector<plat::menu::MenuSnapshot> menus_;
  uint32_t choice_ = 0;
  bool answer_no_ = false;
};

// What a person can tell about the running program at one moment, as a few numbers.
struct WorldPrint {
  uint64_t pictures = 0;  // the shown top-level windows' pictures
  uint64_t windows = 0;   // every window: parent, visibility, place and text
  uint64_t clipboard = 0;
  uint64_t files = 0;  // names and sizes under the given folders
  uint64_t reports = 0;
  int asked = 0;

  // The parts that differ, comma-separated; empty when none.
  std::string changes_from(const WorldPrint& before) const;
};

// Items that rightly have no handler or no visible effect, and why; `menu` empty for any menu.
struct QuietItem {
  const char* menu;
  uint32_t id;
  const char* reason;
};

// The items a menu must hold.
struct ExpectedItems {
  const char* menu;
  std::vector<uint32_t> ids;
};

// One menu to sweep: how to open it (the menu as it shows, none when it cannot be opened), how
// to choose one of its commands (true when the routing answered), and a check run after each
// command that puts back what the sweep needs (false when the menu can no longer be opened).
struct SweepTarget {
  std::string menu;
  std::function<std::optional<plat::menu::MenuSnapshot>()> open;
  std::function<bool(uint32_t id)> choose;
  std::function<bool()> restore;
  // Optional: whether the routing knows the command at all, asked of every item, greyed ones
  // too (a frame greys what nothing handles).
  std::function<bool(uint32_t id)> routed;
};

class MenuSweep {
 public:
  MenuSweep(SweepProvider& provider, std::vector<std::string> folders,
            std::function<uint64_t()> reports);

  void set_quiet(const std::vector<QuietItem>& unhandled, const std::vector<QuietItem>& no_effect);
  void set_expected(const std::vector<ExpectedItems>& expected);
  // Items chosen only after every other item of their menu (they take the menu's object away).
  void set_last(std::set<uint32_t> ids) { last_ = std::move(ids); }
  // Items never chosen (they end the program), with why; their handler is still asked for.
  void set_not_chosen(std::map<uint32_t, std::string> ids) { not_chosen_ = std::move(ids); }
  // Copying items: the clipboard is emptied before each, so that what they put there shows.
  void set_empty_clipboard_first(std::set<uint32_t> ids) {
    empty_clipboard_first_ = std::move(ids);
  }
  // Asks whether some target of the routing has a handler, without carrying the command out.
  void set_probe(std::function<bool(uint32_t)> probe) { probe_ = std::move(probe); }

  WorldPrint print() const;
  void run(const SweepTarget& target);

  // Everything the sweep found, one line each.
  const std::vector<std::string>& findings() const { return findings_; }
  // The menus swept and the items chosen.
  int menus() const { return menus_; }
  int chosen() const { return chosen_; }
  // Quiet items that the sweep found handled and with an effect (the table should lose them).
  std::vector<std::string> stale_quiet_items() const;

 private:
  const QuietItem* find(const std::vector<QuietItem>& table, const std::string& menu,
                        uint32_t id) const;

  SweepProvider& provider_;
  std::vector<std::string> folders_;
  std::function<uint64_t()> reports_;
  std::function<bool(uint32_t)> probe_;
  std::vector<QuietItem> unhandled_;
  std::vector<QuietItem> no_effect_;
  std::map<std::string, std::set<uint32_t>> expected_;
  std::set<uint32_t> last_;
  std::set<uint32_t> empty_clipboard_first_;
  std::map<uint32_t, std::string> not_chosen_;
  std::vector<std::string> findings_;
  std::set<std::pair<std::string, uint32_t>> quiet_used_;
  int menus_ = 0;
  int chosen_ = 0;
};

// Every command item of the menu, sub-menus included, with the text of each; `enabled_only`
// leaves out greyed items and items under greyed pop-ups.
std::vector<std::pair<uint32_t, std::string>> command_items(const plat::menu::MenuSnapshot& menu,
                                                            bool enabled_only);

// Notes every id handed to the resource layer that the current module does not hold, while it
// lives: "<module> <kind> <id>".
class MissedLookups {
 public:
  MissedLookups();
  ~MissedLookups();
  MissedLookups(const MissedLookups&) = delete;
  MissedLookups& operator=(const MissedLookups&) = delete;
  const std::set<std::string>& seen() const { return seen_; }

 private:
  std::set<std::string> seen_;
};

// Carries out the command as a menu choice sent to the window does; true when the window's
// routing handled it.
bool send_command(plat::fw::Wnd& window, uint32_t id);

// A person's right click at the point of the window (client coordinates), through the desktop's
// input, with its messages run.
void right_click(plat::testkit::DesktopInput& input, plat::Handle window, int32_t x, int32_t y);

}  // namespace sweep
