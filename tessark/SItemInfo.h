#pragma once
// The record of one node of the hierarchy: where its node file lies, what its node file says
// about it, and the state the tree keeps for it. The database reads and writes it; the tree view
// owns the records it shows.
//
// Folders and files are reached by path: `folder` is the folder that holds the node file (the
// node's own folder for a folder node, its parent's for a folderless node), `fileName` the node
// file's name in it, `folderName` the node's own folder name in its parent's folder.
//
// Every record is entered in the live-node registry while it exists and is known outside the
// control by its 32-bit `id` from there; an id from a host or a tree item is turned back into a
// record only through VNodeRegistry::IsLiveNode, so a stale or forged id finds nothing.
//
// User-interface thread only (the registry itself may be asked from any thread).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

class VTessarkNode;
struct SItemInfo;

// The fields of a node record; SItemInfo adds its place in the live-node registry.
struct SItemFields {
  static constexpr int32_t kNoChildren = 0;
  static constexpr int32_t kHasChildren = 1;
  static constexpr int32_t kChildrenUndetermined = 2;
  static constexpr int32_t kSortByTypeDefault = 3;

  uintptr_t treeItem = 0;
  std::string folder;      // with a trailing "/"
  std::string fileName;    // the node file in `folder`; empty until found or created
  std::string folderName;  // the node's own folder in its parent's folder; empty for folderless
  SItemInfo* parent = nullptr;
  int32_t childState = kChildrenUndetermined;
  int64_t creationTime = 0;
  std::string reference;
  std::string parentTag;
  std::string archive;
  std::string name;
  const VTessarkNode* type = nullptr;
  uint8_t mark = 0;
  std::optional<std::string> text;  // the node file's text as read (UTF-8), until a write
  // The node file was last read as a plain file at its own path, not through a link; forgotten
  // when the record is bound to another file.
  bool ownFile = false;
  // The node file, as last read, holds no node file's text (a damaged file): its bytes are not
  // read as keys and nothing is written into it.
  bool unreadable = false;
  int16_t number = 0;
  int32_t sortMode = kSortByTypeDefault;
  std::vector<int16_t> childCounts;
  bool changed = false;
  bool goingAway = false;

  bool HasFile() const { return !fileName.empty(); }
  // The folder and file name joined in one block.
  std::string FilePath() const {
    std::string path;
    path.reserve(folder.size() + fileName.size());
    path.append(folder).append(fileName);
    return path;
  }
};

struct SItemInfo : SItemFields {
  // A new node's record starts with every child count at 0 and is written back when destroyed;
  // another starts with the counts unknown (-1). `type_count` is the number of node types, so
  // that every 1-based type position has a count.
  explicit SItemInfo(bool new_node = false, size_t type_count = 0);
  // The record moved to takes over the id; the one moved from leaves the registry.
  SItemInfo(SItemInfo&& other) noexcept;
  ~SItemInfo();
  SItemInfo(const SItemInfo&) = delete;
  SItemInfo& operator=(const SItemInfo&) = delete;
  SItemInfo& operator=(SItemInfo&&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size) noexcept;

  uint32_t id = 0;  // in the live-node registry
};
