#pragma once
// The record of one node of the hierarchy: where its node file lies, what its node file says
// about it, and the state the tree keeps for it. The database reads and writes it; the tree view
// owns the records it shows.
//
// Folders and files are reached by path: `folder` is the folder that holds the node file (the
// node's own folder for a folder node, its parent's for a folderless node), `fileName` the node
// file's name in it, `folderName` the node's own folder name in its parent's folder.
//
// User-interface thread only.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

class VTessarkNode;

struct SItemInfo {
  static constexpr int32_t kNoChildren = 0;
  static constexpr int32_t kHasChildren = 1;
  static constexpr int32_t kChildrenUndetermined = 2;
  static constexpr int32_t kSortByTypeDefault = 3;

  uintptr_t treeItem = 0;
  std::string folder;      // with a trailing "/"
  std::string fileName;    // the node file in `folder`; empty until found or created
  std::string folderName;  // the node's own folder in its parent's folder; empty for folderless
  SItemInfo *parent = nullptr;
  int32_t childState = kChildrenUndetermined;
  int64_t creationTime = 0;
  std::string reference;
  std::string parentTag;
  std::string archive;
  std::string name;
  const VTessarkNode *type = nullptr;
  uint8_t mark = 0;
  std::optional<std::string> text;  // the node file's text as read (UTF-8), until a write
  int16_t number = 0;
  int32_t sortMode = kSortByTypeDefault;
  std::vector<int16_t> childCounts;
  bool changed = false;
  bool goingAway = false;

  bool HasFile() const { return !fileName.empty(); }
  std::string FilePath() const { return folder + fileName; }
};
