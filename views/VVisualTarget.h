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
#include <memory>

#include "datamodel/VObservationNode.h"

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

  bool follow_ = true;
  std::unique_ptr<VDlgProperties> tip_;
  int32_t kind_;
  bool locked_ = false;
};
