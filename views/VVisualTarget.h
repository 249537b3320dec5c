#pragma once
// The side of a report view that shows a tree of visuals: the workspace, graph, timebar, movie,
// HTML and read-only rich-text views carry it beside their window class. It gives those views one
// face towards the rest of the program: the root of their visual tree, their window, their kind
// bit, the lock flag that keeps the view from being replaced by another of its class, the follow
// flag that lets it follow the report's notifications, the property tip, the mouse handling that
// turns mouse input into actions of the visual tree and cursors, the common context menu, the
// "Set View Title" and "Lock View" commands, and the two operations by which data is shown in a
// view.
//
// The view observes its root visual through this node: code 31 repaints the view, code 34
// updates its window at once.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "datamodel/VObservationNode.h"
#include "platform/base/Geometry.h"

namespace plat::fw {
class RuntimeClass;
class Wnd;
}  // namespace plat::fw
namespace plat::menu {
class Menu;
}
class VDataBarElement;
class VDlgProperties;
class VVisual;

class VVisualTarget : public VObservationNode {
 public:
  // View kind bits.
  static constexpr int32_t kKindWorkspace = 1;
  static constexpr int32_t kKindGraph = 2;
  static constexpr int32_t kKindTimebar = 4;
  static constexpr int32_t kKindMovie = 8;
  static constexpr int32_t kKindHtml = 16;
  static constexpr int32_t kKindRichText = 32;

  // Codes of the root visual that the view follows.
  static constexpr int kCodeRedraw = 31;
  static constexpr int kCodeUpdateNow = 34;

  // The squared distance the pointer moves with the button down before a press is a drag.
  static constexpr int32_t kDragDistance = 4;

  // Commands and resources.
  static constexpr uint32_t kCommandSetViewTitle = 33163;
  static constexpr uint32_t kCommandLockView = 33216;
  static constexpr uint32_t kContextMenuResource = 142;
  // The enter-text dialog that asks for a view's title.
  static constexpr uint32_t kEnterTextDialog = 152;

  // Properties asked of the root visual: the tip text, the event contexts shown.
  static constexpr int32_t kPropertyInfoText = 34;
  static constexpr int32_t kPropertyEventContexts = 45;

  // Cursor bits of the root's mouse answer and the cursor resource each one shows, in the order
  // they are applied.
  static constexpr uint32_t kCursorBits[] = {0x10, 0x40, 0x20, 0x100, 0x200};
  static constexpr uint32_t kCursorResources[] = {164, 196, 165, 1099, 242};

  explicit VVisualTarget(int32_t kind);
  ~VVisualTarget() override;
  VVisualTarget(const VVisualTarget&) = delete;
  VVisualTarget& operator=(const VVisualTarget&) = delete;

  // Code 31 refreshes the view; code 34 updates its window at once unless the window holds the
  // mouse capture. Views that override this forward the codes they do not handle.
  int Update(int code, VHint* hint) override;

  // --- what each view answers
  // The root of the view's visual tree; none by default.
  virtual VVisual* GetRootVisual() { return nullptr; }
  // Invalidates the view's window without erasing; nothing by default.
  virtual void Refresh() {}
  // The view's window.
  virtual plat::fw::Wnd* GetWnd() = 0;
  // Whether the view takes the data for the view kind; false by default.
  virtual bool CanAcceptDrop(VDataBarElement* data, int32_t kind);
  // Shows the data in the view; nothing by default.
  virtual void DropData(VDataBarElement* data);
  // Appends the view's own items to its context menu; nothing by default.
  virtual void AddTargetMenuItems(plat::menu::Menu& menu);
  // Shows the tip with the root's information text beside the mouse, kept inside the desktop;
  // hidden when the text is empty.
  virtual void ShowPropertyTip();
  virtual void HidePropertyTip();
  // The view's submenu in context-menu resource 142; -1 (none) by default.
  virtual int32_t GetContextMenuIndex() const { return -1; }

  // --- edits of what the view stores
  // Carries out an edit of the view (a command, data shown in it, a drag or a double click of
  // the mouse) and gives its result: when what the view stores in its report's layout (its
  // title, its lock and its own record) differs afterwards, the report is marked modified. A
  // view that goes during the edit (its panes rebuilt by a link, its report closed) compares
  // nothing.
  bool RunEdit(const std::function<bool()>& edit);
  // Shows the data in the view (DropData) as such an edit.
  void DropAsEdit(VDataBarElement* data);
  // A press of a mouse button that may become a drag: its start, the pointer's moves and its
  // release. A release after a drag is such an edit; a click that only selects is not.
  // HandleMouse follows the left button itself; a view that handles its buttons on its own calls
  // these.
  void BeginPress(int32_t x, int32_t y);
  void TrackPress(int32_t x, int32_t y);
  void EndPress();

  // --- mouse, menu and commands
  // Mouse kinds: 0 left down, 1 right down, 2 left up, 3 right up, 4 left double click, 5 right
  // double click, 6 move; client coordinates.
  void HandleMouse(int32_t kind, uint32_t key_flags, int32_t x, int32_t y);
  // Appends "Lock View", checked while the view is locked.
  void AddLockViewMenuItem(plat::menu::Menu& menu);
  // Command 33216 toggles the lock; true when the command was this one.
  bool OnLockViewCommand(uint32_t id);
  // Asks for a new title of the root visual; true when it was changed.
  bool OnSetViewTitle();

  // The runtime class of the view of a kind bit; null for any other value, or while that view
  // class is not part of the program.
  static const plat::fw::RuntimeClass* GetViewClassByKind(int32_t kind);
  // Makes the kind's new views of another class than the one it names (null: the named one
  // again). A view kind whose view is not part of the program yet is stood in for so in tests.
  static void SetViewClassForKind(int32_t kind, const plat::fw::RuntimeClass* view_class);

  // --- fields
  int32_t GetViewKind() const { return kind_; }
  bool IsFollowing() const { return follow_; }
  void SetFollowing(bool follow) { follow_ = follow; }
  bool IsLocked() const { return locked_; }
  void SetLocked(bool locked) { locked_ = locked; }
  VDlgProperties& GetPropertyTip() const { return *tip_; }

 private:
  // The event contexts the tree shows go into the time bar's event bars.
  void ShowEventContextsInTimeBar(VVisual& root);
  void ApplyMouseResult(uint32_t result);
  void ShowContextMenu(VVisual& root, int32_t x, int32_t y);
  // Whether an edit is to be compared: the view is in a report that is not yet modified.
  bool NeedsEditImage();
  // The view's record as its report's layout stores it; empty for a view that keeps none.
  std::string StoredImage();
  // Marks the view's report modified when the view's record differs from the image.
  void MarkReportIfChanged(const std::string& before);

  bool follow_ = true;
  std::unique_ptr<VDlgProperties> tip_;
  int32_t kind_;
  bool locked_ = false;
  // Lives as long as the view: an edit that outlives the view finds it expired.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // A left press: the view's record before it, and whether the pointer has since moved far
  // enough to make it a drag.
  std::unique_ptr<std::string> press_image_;
  plat::Point press_point_;
  bool dragged_ = false;
};
