// The data-management control hosted in the authoring program, its shortcut menu swept: on a
// node of the sample database and below the last node. The control is the installed library,
// registered as an installation registers it; its menu is opened by a right click in its tree
// and its choices go through its own routing, which the host cannot ask whether it answered: for
// the control the sweep checks that each enabled item changes something.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apps/tests/MenuSweep.h"
#include "apps/tests/SweepFixture.h"
#include "apps/tests/SweepSupport.h"
#include "platform/prompt/Provider.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/host/VTessark.h"
#include "shell/VMainFrame.h"

namespace sweep::test {
namespace {

namespace ui = plat::ui;

// The items the control's shortcut menu must offer: New, Open, Mark Node(s), Clear Marks,
// Refresh, Rename, Import From (Tessark Node, Auto Import, Zip), Export To (Excel, Zip), Cut,
// Copy, Delete, Paste, Sort Nodes By (three orders), Select Font..., Open Database...
const std::vector<ExpectedItems> kControlExpected = {
    {"control, first row", {10001, 308,   314,   322, 317,   307, 318, 321, 334, 329,
                            330,   57635, 57634, 304, 57637, 326, 327, 328, 306, 310}},
};

const std::vector<QuietItem> kControlNoEffect = {
    {"", 317, "reads the database again; nothing in it has changed"},
    {"", 322, "clears the marks; the sample database has none"},
    {"", 326, "the sample's one patient is in every order the same"},
    {"", 327, "the sample's one patient is in every order the same"},
    {"", 328, "the sample's one patient is in every order the same"},
    {"", 10001, "makes the new node only once its name is given; the person cancels"},
    {"", 308, "the host opens reports and trials; it leaves the database's and a patient's node"},
    {"", 321, "imports files newly put in the node's folders; the sample's are all known"},
    // The control keeps copied and cut nodes for its own Paste; the root is never taken.
    {"", 57634, "the nodes are kept for the control's own Paste; nothing shows until then"},
    {"", 57635, "the nodes are kept for the control's own Paste; nothing shows until then"},
};

class ControlMenuSweepTest : public SweepFixture {
 protected:
  void SetUp() override {
    SweepFixture::SetUp();
    RegisterControl();
  }

  // The control's shortcut menu at a point of its window (client coordinates): a right click on
  // the window under the point.
  SweepTarget ShortcutMenu(const std::string& name, plat::Point at) {
    const auto click = [this, at]() {
      VTessark* control = app_->GetMainFrame()->GetTessarkControl();
      if (control == nullptr) return;
      plat::Handle under = control->GetWindow();
      plat::Point point = at;
      for (;;) {
        const plat::Handle child = ui::child_window_from_point(under, point);
        if (child == plat::kNullHandle || child == under) break;
        point = ui::map_point(under, child, point);
        under = child;
      }
      ui::set_focus(under);
      right_click(Input(), under, point.x, point.y);
    };
    SweepTarget target;
    target.menu = name;
    target.open = [this, click]() -> std::optional<plat::menu::MenuSnapshot> {
      provider_.take_menus();
      provider_.choose(0);
      click();
      std::vector<plat::menu::MenuSnapshot> menus = provider_.take_menus();
      if (menus.empty()) return std::nullopt;
      return menus.back();
    };
    target.choose = [this, click](uint32_t id) {
      provider_.choose(id);
      click();
      ui::pump_pending();
      return true;
    };
    return target;
  }
};

TEST_F(ControlMenuSweepTest, EveryShortcutMenuItemDoesWhatItSays) {
  plat::prompt::ScopedProvider answers(provider_);
  MissedLookups missed;
  StartAuthoring();
  VTessark* control = app_->GetMainFrame()->GetTessarkControl();
  ASSERT_NE(control, nullptr);
  const std::string root_file = database_ + "/GaitLab.tnf";
  ASSERT_TRUE(control->OpenDatabaseFile(&root_file));
  ui::pump_pending();

  MenuSweep sweep(provider_, {home().path()}, [this] { return ReportsPrint(*app_); });
  sweep.set_quiet({}, kControlNoEffect);
  sweep.set_expected(kControlExpected);
  // Cut and Delete take the node away; Open Database puts another database in its place.
  sweep.set_last({57635, 304, 310});
  sweep.set_empty_clipboard_first({57634});
  const plat::Rect area = ui::client_rect(control->GetWindow());
  // The rows under the header: the database's root node and its first patient.
  sweep.run(ShortcutMenu("control, first row", {30, 26}));
  sweep.run(ShortcutMenu("control, second row", {30, 44}));
  sweep.run(ShortcutMenu("control, below the nodes", {30, area.bottom - 4}));

  ExpectSweptClean(sweep, missed);
}

}  // namespace
}  // namespace sweep::test
