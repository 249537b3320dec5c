#pragma once
// The menus of the programs' own windows as the sweep opens them: the main frame's menu bar, the
// data bar's menus of a folder and of a data object, and a pane's context menu; and the data
// tree's folders and objects, one of each kind.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/tests/MenuSweep.h"

class VData;
class VDataBarElement;
class VMainFrame;
class VTreeDialogbar;
class VTreeNode;
class VValdrinApp;
namespace plat::fw {
class Wnd;
}
namespace plat::testkit {
class DesktopInput;
}

namespace sweep {

// The element under the root whose path (display names) is the path; null when none.
VDataBarElement* FindElement(VTreeNode* root, const std::string& path);
// The first folder of each element type below the root (the root itself left out), in tree order.
std::vector<VTreeNode*> FoldersByKind(VTreeNode* root);
// The first data object of each class below the root, in tree order.
std::vector<VData*> ObjectsByClass(VTreeNode* root);
// "folder <type>", and the folder's name for a reader.
std::string FolderMenuName(const VTreeNode& folder);
// The open reports' modified marks and titles.
uint64_t ReportsPrint(VValdrinApp& app);

// The program's main frame, asked for afresh each time (a command may start the program's
// report over).
using FrameFinder = std::function<VMainFrame*()>;

// "Menu Bar" (F6) hides and shows the main frame's menu bar.
inline constexpr uint32_t kToggleMenuBar = 33011;
// Gives the frame its menu bar back when a command hid it; false when it has none then.
bool RestoreMenuBar(VMainFrame* frame);

// The frame's menu bar, brought up to date as it is when its pop-ups open; a command that hides
// the bar is followed by the same command again.
SweepTarget MenuBarTarget(const std::string& name, FrameFinder frame);
// Finds the element at a path, making the report's tree again when a command took it away.
using ElementFinder = std::function<VDataBarElement*(const std::string& path)>;
// The data bar's menu of the folder at the path: a click on its item in the bar's tree, then a
// right click on it, with the person's mouse.
SweepTarget FolderTarget(const std::string& name, FrameFinder frame, const std::string& path,
                         ElementFinder find, plat::testkit::DesktopInput& input,
                         SweepProvider& provider);
// The data bar's menu of the object at the path: a click on its folder in the tree and on its
// row in the value list, then a right click on the row.
SweepTarget ObjectTarget(const std::string& name, FrameFinder frame, const std::string& path,
                         ElementFinder find, plat::testkit::DesktopInput& input,
                         SweepProvider& provider);
// The context menu of a pane (a right click at its middle); `pane` finds the pane's window
// object again each time.
SweepTarget PaneTarget(const std::string& name, std::function<plat::fw::Wnd*()> pane,
                       plat::testkit::DesktopInput& input, SweepProvider& provider);

}  // namespace sweep
