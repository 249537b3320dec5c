#pragma once
// The owner of one data tree: a root folder with everything below it. It resolves data
// references by path, writes and reads its whole tree, adds folders and data objects at the top
// of the tree and forwards refresh requests to the data bar. The application object (data
// shared by all reports) and the report document derive from it.
//
// References stored in files are key paths that start with the prefix "$" (the root's key):
// "$/1 1/3 1/LKneeAngles" names the data object LKneeAngles in the first Angles folder of the
// first trial. A path without the prefix is matched by display names from the root's display
// name down, and when that fails it is asked of FindElsewhere.
//
// Record (version 3; 1 to 3 are read): version byte, an ignored bool (version 2 only), the
// root's folder record without a class name.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VRef.h"

class VData;
class VDataBarElement;
class VHyperlink;
class VObjectStreamer;
class VTreeNode;

class VDataSource {
 public:
  static constexpr uint8_t kRecordVersion = 3;
  static constexpr char kPrefix = '$';

  VDataSource();
  virtual ~VDataSource();
  VDataSource(const VDataSource&) = delete;
  VDataSource& operator=(const VDataSource&) = delete;

  virtual VDataBarElement* ReservedLookup() { return nullptr; }
  // The first folder, depth first from the root, whose saved name or display name is the name.
  virtual VTreeNode* FindTreeNode(const std::string& name);
  // References that this tree does not hold (paths without the prefix); none here.
  virtual VDataBarElement* FindElsewhere(const std::string& path);
  // The path as it is stored in records; the report document makes it relative to its folder.
  virtual std::string MakeRelativePath(const std::string& path);
  virtual VDataBarElement* ReservedQuery() { return nullptr; }
  virtual void Read(VObjectStreamer& stream);
  virtual void Write(VObjectStreamer& stream);
  // The swaps of the marked data (the marked list below) with the selected data objects or
  // folders, pair by pair in list order; the report document asks and carries them out, nothing
  // here. Visualised: every pane showing a marked object shows its partner instead.
  virtual void ConfirmReplaceVisualised(const std::vector<VDataBarElement*>& selection);
  // Position: the first marked folder and the first selected folder exchange their places in the
  // tree; that marked folder when they did, else null.
  virtual VTreeNode* ConfirmReplacePosition(const std::vector<VDataBarElement*>& selection);
  // A trial's data filled placeholders of this tree: what waited for them (the report's panes)
  // takes them in; nothing here.
  virtual void PlaceholdersFilled() {}

  VTreeNode* GetRoot() const { return root_.get(); }
  // Sets the root's display name; its key stays "$".
  void SetRootName(const std::string& name);

  // The element at the path, or null (an empty path, or a prefixed path that does not resolve).
  VDataBarElement* FindData(const std::string& path);
  VTreeNode* FindHolderOfData(const VData* data);
  // Adds the folder under the root with a unique key and refreshes it on the data bar.
  void AddChildNode(VTreeNode* folder);
  // Adds the object to the first folder of the type (made under the root when there is none);
  // false, changing nothing, when that folder's branch already holds an object of the name.
  bool AddData(uint32_t element_type, VData* data);
  bool HasChildren() const;

  int32_t GetModified() const { return modified_; }
  void SetModified(int32_t modified) { modified_ = modified; }
  char GetPrefix() const { return kPrefix; }

  // The trial (type 1, 36 or 41) holding the folder selected on the data bar; trial-neutral
  // paths resolve through it. The source holds a reference, so a trial taken out of the tree
  // while selected is never reached through a dangling pointer.
  VTreeNode* GetSelectedTrial() const { return selected_trial_.get(); }
  void SetSelectedTrial(VTreeNode* trial);

  // Key paths of the trials marked as current, or of the data objects marked for a swap, in
  // marking order.
  void AddMarkedTrialPath(const std::string& path) { marked_trials_.push_back(path); }
  void ClearMarkedTrialPaths() { marked_trials_.clear(); }
  std::string GetMarkedTrialPath(int32_t index) const;
  int32_t GetMarkedTrialCount() const { return static_cast<int32_t>(marked_trials_.size()); }

  // Requests to the main window's data bar; nothing or false/null without a main window.
  void UpdateDataBar(VTreeNode* folder, bool with_texts);
  bool RefreshDataBarList();
  void SelectDataBarListItem(VHyperlink* link);
  bool IsDataBarListShown() const;
  VDataBarElement* GetDataBarSelection() const;

 private:
  VRef<VTreeNode> root_;
  int32_t modified_ = 0;
  VRef<VTreeNode> selected_trial_;
  std::vector<std::string> marked_trials_;
};
