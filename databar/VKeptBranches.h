#pragma once
// What the person made of a data bar's tree, kept across a rebuild of its items: the folders
// whose branches were open and the folder that was selected. The tree control rebuilds items
// with their branches closed; Restore opens again the branches of the folders the tree still
// shows and selects the kept folder again while the tree shows it. The folders are held while
// they are kept, so that none that goes meanwhile is mistaken for a new one at its address.
//
// User-interface thread only.

#include <vector>

#include "datamodel/VRef.h"

class VDataTreeCtrl;
class VTreeNode;

class VKeptBranches {
 public:
  explicit VKeptBranches(VDataTreeCtrl& tree);

  // The selected folder as kept; null when none was selected.
  VTreeNode* GetSelected() const { return selected_.get(); }
  // Whether the tree showed the folder when its state was kept.
  bool WasShown(const VTreeNode* folder) const;

  // Opens the kept branches again; with `select`, the kept folder is selected again when the
  // tree shows it and another (or none) is selected.
  void Restore(bool select) const;

 private:
  VDataTreeCtrl& tree_;
  std::vector<VRef<VTreeNode>> open_;
  std::vector<const VTreeNode*> shown_;
  VRef<VTreeNode> selected_;
};
