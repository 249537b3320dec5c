#pragma once
// The tree control that shows the folders of one data tree (a report's tree or the program's own
// tree). The data bar puts one on each source tab and drives it: the control mirrors the folder
// structure alone (folders, never data objects), with one item per folder holding that folder as
// its item data, and rebuilds parts of itself when asked. The root folder has no item: its
// children are the top-level items.
//
// An item's text is the folder's display name, followed by " (description)" when the folder has a
// description and the preference "Show Description" is on; its image is twice the folder's
// element type and its selected image the next one (the data bar's image list holds a closed and
// an open picture per element type).
//
// The control observes the root and every folder it shows: a folder that dies takes its item and
// the items below it along, and a root that dies leaves the control empty, so that no item ever
// holds a folder that is gone. Folders added, moved or renamed are not announced by the tree; the
// data bar asks for a rebuild (SetRootNode, RefreshNode, RefreshItemTexts). The control reads and
// makes its items straight in its tree view; items that others change through the tree view's
// messages are followed as well.
//
// The space bar asks the main window to mark the selected folder (command "Mark Node").
//
// The control owns its window, never the folders. User-interface thread only.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "datamodel/VObservationNode.h"
#include "platform/base/Geometry.h"
#include "platform/ctl/TreeView.h"
#include "platform/fw/Wnd.h"

class VTreeNode;

class VDataTreeCtrl : public plat::fw::Wnd, public VObservationNode {
 public:
  using Item = plat::ctl::TreeItemHandle;
  // Posted to the main window when the space bar is pressed.
  static constexpr uint32_t kCommandMarkNode = 33274;

  VDataTreeCtrl();
  ~VDataTreeCtrl() override;
  VDataTreeCtrl(const VDataTreeCtrl&) = delete;
  VDataTreeCtrl& operator=(const VDataTreeCtrl&) = delete;

  // Makes the tree view window as a child of the parent; false when it could not be made.
  bool Create(plat::Handle parent, const plat::Rect& rect, uint32_t id, uint32_t style);

  // Shows the tree of the node. Non-zero when the node was already the root and the items
  // mirrored its folders, so that nothing was done; otherwise every item is replaced and 0 is
  // answered. A null node leaves the control empty.
  int SetRootNode(VTreeNode* node);
  VTreeNode* GetRootNode() const { return root_; }
  // Rebuilds the items below the item of the node, or of its nearest ancestor that has one (the
  // top level for the root). A folder outside the shown tree changes nothing.
  void RefreshNode(VTreeNode* node);
  // Recomputes the texts of the item, its following siblings and all their descendants.
  void RefreshItemTexts(Item item);
  // The item showing the node, searched depth first from the item through its children and its
  // following siblings; 0 when none.
  Item FindItem(Item first, const VTreeNode* node) const;
  // Inserts the node's item as the last child of the parent item (tvi::kRoot for the top level)
  // and, below it, the items of its child folders; the new item, 0 when it could not be made.
  // A trial without a description is given "File" and the number of its key as description.
  Item InsertNode(Item parent, VTreeNode* node);
  // True when the children of the item (tvi::kRoot: the top level) show exactly the child
  // folders of the node, in order, and mirror each of them in turn.
  bool IsInSync(Item item, const VTreeNode* node) const;

  // The folder an item shows; null for none.
  VTreeNode* GetItemNode(Item item) const;
  // The text an item shows for the node: its display name, and its description in brackets
  // when it has one and descriptions are shown.
  static std::string MakeItemText(const VTreeNode& node);

  // A folder that dies takes its items along.
  int Update(int code, VHint* hint) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;
  void on_window_destroyed() override;

 private:
  class Batch;

  // The tree view behind the window; null without a window. Items are read straight from it
  // and changed through its messages.
  plat::ctl::TreeView* View() const;
  Item FirstChild(Item item) const;
  Item NextSibling(Item item) const;
  // Deletes the item and the items below it (tvi::kRoot: every item); false when there is no
  // such item.
  bool DeleteItem(Item item);
  // Deletes every child item of the item (tvi::kRoot: every item).
  void DeleteChildItems(Item item);
  // The folders of the item and of every item below it (tvi::kRoot: of every item).
  void CollectItemNodes(Item item, std::vector<VTreeNode*>& nodes) const;
  // One item more (delta 1) or fewer (-1) shows the folder; the root counts as one. A folder
  // is observed while anything shows it; one that no longer is stops being observed when the
  // outermost batch closes, so that items deleted and made again keep their links as they were.
  void CountShown(VTreeNode* node, int32_t delta);
  void ReleaseUnshown();

  VTreeNode* root_ = nullptr;
  struct Shown {
    VTreeNode* node = nullptr;
    int32_t count = 0;
  };
  // The folders observed, by the observation node each one is, with what shows them.
  std::unordered_map<const VObservationNode*, Shown> observed_;
  // Folders whose count fell to 0 inside the open batch.
  std::vector<const VObservationNode*> unshown_;
  int batch_depth_ = 0;
};
