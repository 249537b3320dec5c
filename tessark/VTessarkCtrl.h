#pragma once
// The data-management control: one window, a tree view whose items mirror the on-disk
// hierarchy of the database (one item per node, the node's record id as the item data), and its
// dispatch interface for hosts. A level of the tree is built from the folders and node files
// when it is first needed; an item whose level is not built yet still shows an expand button
// when its node may have children.
//
// The control owns the records of the nodes it shows: a record lives as long as its item.
// Hosts reach nodes only by the records' ids from the live-node registry; an id that does not
// resolve to a record that still has its item is no node.
//
// One control is expected per process: the control made last is the process's current one.
// User-interface thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/HandleTable.h"
#include "platform/com/Dispatch.h"
#include "platform/com/EmbeddedControl.h"
#include "platform/com/Ptr.h"
#include "platform/store/SettingsAsRead.h"
#include "tessark/VTessarkProtocol.h"
#include "tessark/VTessarkVariant.h"

namespace plat::ctl {
class TreeView;
struct NotifyHeader;
struct CustomDrawRequest;
}  // namespace plat::ctl
namespace plat::files {
struct FolderEntry;
}  // namespace plat::files
namespace plat::gfx {
class DeviceContext;
class ImageList;
struct Font;
}  // namespace plat::gfx
namespace plat::menu {
class Menu;
}

class VTessarkSearch;

class VHierarchyDatabase;
class VTessarkDDV;
class VTessarkNode;
struct SItemInfo;

class VTessarkCtrl : public plat::com::RefCounted<plat::com::Dispatch>,
                     public plat::com::EmbeddedControl {
 public:
  using Item = uintptr_t;
  static constexpr uint16_t kBuildNumber = 55515;

  // Dispatch ids of _DTessark that the control answers.
  enum DispatchId : int32_t {
    kDispCanCreateNode = 1,
    kDispSynchronise = 2,
    kDispGetActiveNodeType = 3,
    kDispGetNextName = 4,
    kDispSelectedIsA = 5,
    kDispGetSelectedNodeType = 6,
    kDispCreateNode = 7,
    kDispEditDiscreteData = 8,
    kDispEnumerateDiscreteData = 9,
    kDispGetActiveNode = 10,
    kDispGetDiscreteData = 11,
    kDispGetDiscreteDataAttribute = 12,
    kDispGetSelectedNode = 13,
    kDispSetDiscreteData = 14,
    kDispGetNodePath = 15,
    kDispCreateDatabase = 16,
    kDispOpenDatabase = 17,
    kDispGetParentNodeOfType = 18,
    kDispFindNodeByName = 19,
    kDispFindFirstChild = 20,
    kDispFindNextSibling = 21,
    kDispGetImageIndex = 22,
    kDispGetDisplayName = 23,
    kDispGetNodeTypes = 24,
    kDispMarkNode = 25,
    kDispUnmarkNode = 26,
    kDispIsMarked = 27,
    kDispFindNextMarked = 28,
    kDispFindPrevMarked = 29,
    kDispClearAllMarked = 30,
    kDispSetActiveNode = 31,
    kDispRefreshNode = 32,
    kDispGetBuildNumber = 33,
    kDispOpenNode = 34,
    kDispSetHostApp = 35,
    kDispSearch = 36,
    kDispArchive = 37,
    kDispGetNodeSymbols = 38,
    kDispGetNodeType = 39,
    kDispGetPotentialParent = 40,
    kDispClientEdge = 41,
    kDispOpenDatabaseFile = 42,
    kDispGetNodeIDFromPath = 43,
    kDispEnumDiscreteDataFromPath = 44,
    kDispGetDiscreteDataFromPath = 45,
    kDispGetParentNode = 46,
    kDispGetTNFNodePath = 47,
    kDispGetTypeFromPath = 48,
    kDispGetDiscreteDataValues = 49,
    kDispAdvanceProtocol = 50,
    kDispSetUpdateParentWindowDecorations = 51,
    kDispOnCreateFailed = 52,
    kDispPostShortcutOpen = 53,
    kDispAboutBox = -552,
  };
  // Dispatch ids of _DTessarkEvents.
  enum EventId : int32_t {
    kEventDataBaseChanging = 1,
    kEventDataBaseChanged = 2,
    kEventCreatingNode = 3,
    kEventEditNode = 4,
    kEventNodeCreated = 5,
    kEventEditData = 6,
    kEventEditFile = 7,
    kEventNewActiveNode = 8,
    kEventProtocolNodeCreated = 9,
  };

  // A control on the module's database.
  VTessarkCtrl();
  explicit VTessarkCtrl(VHierarchyDatabase& database);
  ~VTessarkCtrl() override;

  // The control made last that still lives; null when none.
  static VTessarkCtrl* Current();

  // --- The COM faces -----------------------------------------------------------------------------
  // The dispatch interface and the embedding face count one object.
  plat::com::HResult query_interface(const plat::com::Guid& iid, void** out) override;
  uint32_t add_ref() override { return RefCounted::add_ref(); }
  uint32_t release() override { return RefCounted::release(); }
  plat::com::HResult get_id_of_name(std::string_view name, int32_t& id) override;
  // Runs with the control's resource module current.
  plat::com::HResult invoke(int32_t id, uint16_t flags, std::vector<plat::com::Variant>& args,
                            plat::com::Variant* result) override;
  // The host's event sink: events are invoked on it by their dispatch id.
  void Advise(plat::com::Dispatch* sink) { m_sink = plat::com::ComPtr<plat::com::Dispatch>(sink); }
  void Unadvise() { m_sink.reset(); }

  // --- The embedding face for hosts --------------------------------------------------------------
  bool create_control_window(plat::Handle parent, const plat::Rect& rect, uint32_t id) override {
    return CreateControlWindow(parent, rect, id);
  }
  void destroy_control_window() override { DestroyControlWindow(); }
  plat::Handle control_window() const override { return m_frame; }
  void advise_events(plat::com::Dispatch* sink) override {
    if (sink != nullptr) {
      Advise(sink);
    } else {
      Unadvise();
    }
  }

  // --- The window --------------------------------------------------------------------------------
  // Makes the control's tree window as a child of the parent and loads the database into it
  // (InitialiseControl). False when the window cannot be made.
  bool CreateControlWindow(plat::Handle parent, const plat::Rect& rect, uint32_t id);
  // Destroys the window with every item and record.
  void DestroyControlWindow();
  plat::Handle GetWindow() const { return m_window; }
  plat::ctl::TreeView* Tree() const;
  VHierarchyDatabase& Database() const { return m_db; }

  // --- Loading and building the tree ------------------------------------------------------------
  // Loads the database and prepares the tree. 0.
  int32_t InitialiseControl();
  bool IsLoadCancelled() const { return m_loadCancelled; }
  // The node symbols (the tree's images, with the mark and archive overlays) and the file
  // symbols (with the file status overlays), from the definition's bitmap files.
  const plat::gfx::ImageList* GetNodeSymbols() const { return m_nodeSymbols.get(); }
  // The node symbols' handle in the image-list table (0 while there are none).
  plat::Handle GetNodeSymbolsHandle() const { return m_nodeSymbolsHandle; }
  const plat::gfx::ImageList* GetFileSymbols() const { return m_fileSymbols.get(); }
  // The tree's font and text colour, kept in the control's profile (section "Font"): loaded
  // when the database loads, saved when the hierarchy is closed. The save writes only what was
  // changed here since the load: a font the person chose in another program meanwhile stays.
  void LoadFontSettings();
  void SaveFontSettings();
  const plat::gfx::Font* GetFont() const { return m_font.get(); }
  uint32_t GetTextColour() const { return m_textColour; }
  // Builds the level under an item; with probe only answers whether it has a child node.
  int32_t BuildTree(Item item, bool probe);
  // Builds the level under an item that has one to read (the root, a node with its own folder).
  void BuildChildren(Item item);
  Item InsertNodeItem(Item parent, const std::string& text, SItemInfo* node);
  // The item after which the record goes, or the tree's first or last position.
  Item FindInsertPosition(Item parent, const std::string& text, SItemInfo* node);
  bool ReadAndInsertNode(SItemInfo* node, const std::string& path, SItemInfo* parent,
                         bool is_folder, bool is_pending);
  bool AddNodeFromPath(Item parent, const std::string& name, bool is_folder);
  // Deletes the item, its children and its later siblings, with their records.
  void DeleteItemTree(Item item, bool mark_deleting);

  SItemInfo* NodeOfItem(Item item) const;
  uint32_t NodeIdOfItem(Item item) const;
  Item ItemOfNode(const SItemInfo* node) const;
  // The record of a host's id: null for 0, a stale id, or a record without its item.
  SItemInfo* ResolveNodeId(uint32_t id) const;
  int32_t CountChildrenOfType(Item item, std::string_view stereotype) const;
  int32_t GetChildCount(SItemInfo* node, const VTessarkNode* type);
  void RecountChildren(SItemInfo* node, Item item);
  void InvalidateNode(Item item);
  // The node's child state, its counts of children and its expand box follow the items now
  // below its item (after a node left it).
  void FollowChildItems(Item item);
  void RefreshAllItems(uint32_t node_id);

  std::string BuildIndexPath(Item item) const;
  void ExpandAlongPath(std::string_view path, Item item);
  void StoreActivePath();
  void RestoreActivePath();
  Item LookUpItemByPath(std::string path, Item start) const;
  std::string ItemTextPath(Item item, Item target) const;
  Item HitTestSelect(plat::Point point);
  // The folder browser with that title and flags; the chosen folder, or empty when cancelled.
  // The browser has no callback: the parameter is accepted and not used; the owner, when
  // given, is the window the question belongs to.
  std::string BrowseForFolder(std::string_view title, uint32_t flags, intptr_t parameter,
                              plat::Handle owner);

  // --- Creating nodes, activation and locks --------------------------------------------------
  SItemInfo* FindPotentialParent(std::string_view type_text, Item start) const;
  std::string GetNextName(std::string_view type_text, Item start);
  // Creates and inserts a node of the type at the 1-based index; its item or 0.
  Item CreateNodeCore(int32_t type_index, Item start, std::string name, bool make_active,
                      std::string reference, bool create_folder);
  uint32_t CreateNode(uint32_t node_id, std::string_view stereotype, std::string_view name,
                      bool make_active);
  plat::HResult CanCreateNode(std::string_view type_text) const;
  uint32_t GetPotentialParent(std::string_view type_text, uint32_t node_id) const;
  std::string GetLockUser(SItemInfo* node);
  bool LockNode(SItemInfo* node, bool lock, bool remember);
  bool SetActiveItem(Item item, bool force);
  void SetActiveNode(uint32_t node_id);

  Item GetActiveItem() const { return m_activeItem; }
  Item GetCaretItem() const;
  Item GetLastCreatedItem() const { return m_lastCreatedItem; }
  SItemInfo* GetTopNode() const { return m_topNode; }
  const std::string& GetLockOwner() const { return m_lockOwner; }
  const std::string& GetLockedNodeFile() const { return m_lockedNodeFile; }
  bool IsBackgroundAutoImport() const { return m_backgroundAutoImport; }
  bool IsAutoUpdateDisabled() const { return m_disableAutoUpdate; }

  // --- Discrete data for hosts ----------------------------------------------------------------
  // Node 0 is the active node. A value is looked for on the node and then on each ancestor.
  VTessarkVariant GetDiscreteData(uint32_t node_id, std::string data_type, std::string set,
                                  std::string_view variable);
  VTessarkVariant EnumerateDiscreteData(uint32_t node_id, std::string data_type,
                                        std::string_view variable);
  plat::HResult SetDiscreteData(uint32_t node_id, std::string_view data_type, std::string set,
                                std::string_view variable, const VTessarkVariant& value);
  VTessarkVariant GetDiscreteDataAttribute(std::string_view data_type, std::string_view variable,
                                           std::string_view attribute) const;
  std::string GetDiscreteDataValues(std::string_view stereotype) const;
  // Lets the user edit one value: a value with allowed values in a drop-down list over its cell
  // on the caret row (whatever the node), any other in the text dialog.
  void EditDiscreteData(uint32_t node_id, std::string_view data_type, std::string_view set,
                        std::string_view variable);
  // Writes the value chosen in the value editor for the node whose cell it covers (the caret
  // node when it opened). The editor stays until the next paint or click removes it.
  void CommitValueEditor();
  // Removes the value editor; when it has the focus, the focus leaving it writes a choice made in
  // it and not written yet, and the tree takes the focus back.
  void DestroyValueEditor();
  plat::Handle GetValueEditor() const { return m_valueEditor; }
  // The definition whose value the editor edits; null when none is being edited.
  const VTessarkDDV* GetValueEditorData() const { return m_valueEditorData; }
  // While the editor is open (a value being edited), the keys that reach the tree choose in it
  // (Up, Down) and write the choice (Enter); no other key acts. True when the key was taken.
  bool OnValueEditorKey(uint32_t key);
  // The keys the shortcut menu names (Ctrl+C, Ctrl+X, Ctrl+V, F5) carry out their commands as the
  // menu would: a command the menu shows greyed does nothing. True when the key is one of them.
  bool OnShortcutKey(uint32_t key);
  // The editor's notifications to the tree window: a choice made in the list is written (a
  // selection change in the closed list, an entry taken from the dropped one, the list closing
  // or the focus leaving with a choice not written yet); Escape in the list takes the choice
  // back.
  void OnValueEditorNotify(uint16_t code);
  // A message of the editor's own window before the list's handling: Enter there writes the
  // choice. True when it was handled here.
  bool OnValueEditorMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result);
  // The editor's window is going (with its parent, or removed by the control).
  void OnValueEditorDestroyed(plat::Handle editor);
  void* BaseValueEditorProc() const { return m_valueEditorProc; }
  static constexpr uint32_t kValueEditorId = 316;

  // A new node's creation time from the datalink's DATE value; nothing without a datalink.
  void ReadNodeTimeFromDatalink(SItemInfo* node);
  // A value "old.rest" of the data type becomes "new.rest" (renaming a trial).
  void RewriteValuePrefix(SItemInfo* node, std::string_view data_type, std::string_view old_name,
                          std::string_view new_name);
  // --- Nodes by node-file path --------------------------------------------------------------
  // The id of the node at a path ("$" standing for the database folder), the tree expanded down
  // to it; 0 when the path is not on disk or no node shows it.
  uint32_t GetNodeIDFromPath(std::string path);
  // The node file of a node (-1: the root file; 0 or an unknown id: the active node, else the
  // root file); GetNodePath cuts it at the name part.
  std::string GetTNFNodePath(int32_t node_id) const;
  std::string GetNodePath(int32_t node_id) const;
  std::string GetTypeFromPath(const std::string& path, bool stereotype);
  std::string GetParentNode(const std::string& path);
  VTessarkVariant GetDiscreteDataFromPath(const std::string& path, std::string_view node_type,
                                          const std::string& data_type, const std::string& set,
                                          std::string_view variable);
  VTessarkVariant EnumDiscreteDataFromPath(const std::string& path, std::string_view node_type,
                                           const std::string& data_type, std::string_view variable);

  // Replaces how a node is handed to its host application. The control starts with the handler
  // that finds or starts the type's registered host program (OpenNodeInHost).
  void SetOpenNodeHandler(std::function<void(SItemInfo*)> handler) {
    m_openNode = std::move(handler);
  }

  // Builds the level under the item (as expanding by a person does) and opens it.
  void ExpandItem(Item item);

  // --- The window's messages (VTessarkCtrlWindow.cpp) -------------------------------------------
  // The tree sits in a frame window of the control's own, which hands the tree's notifications
  // back to the control; the tree's own messages pass through the control first.
  plat::Handle GetFrameWindow() const { return m_frame; }
  intptr_t OnNotify(plat::ctl::NotifyHeader& header);
  // A message of the tree window before the tree's handling; true when it was handled here.
  bool OnTreeMessage(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result);
  // The row of one item (custom draw, item pre-paint): header, name and data columns.
  void DrawTreeRow(plat::ctl::CustomDrawRequest& request);
  // Places the edit box of a name being edited over the name as its row draws it, wide enough
  // for its text and a few more characters.
  void FitLabelEditor();
  // The node type whose column titles the header row shows: the caret node's, else
  // the first top-level node's, else the first node type.
  const VTessarkNode* HeaderType() const;
  // The grid over the painted rows, or silver while no row was drawn.
  void DrawGrid(plat::gfx::DeviceContext& dc, const plat::Rect& bounds);
  // The data columns of a node, separated by NUL characters (from its type's INFORMATION).
  std::string BuildColumnText(SItemInfo* node);
  const std::string& ColumnTextOf(SItemInfo* node);
  bool CanDropOn(plat::Point point);
  std::unique_ptr<plat::menu::Menu> BuildShortcutMenu();
  void ShowShortcutMenu(plat::Point screen);
  void PositionScrollBar();
  void UpdateScrollRange();
  int32_t GetRowHeight() const { return m_rowHeight; }
  int32_t GetColumnScroll() const { return m_columnScroll; }
  void SetColumnScroll(int32_t position);
  bool IsDragging() const { return m_dragSource != 0; }

  // --- Selection, renaming, moves and marks (VTessarkCtrlMoves.cpp) ----------------------------
  // `own_files_only`: the node was just made and is named for the first time; files of its
  // folder it did not make keep their names.
  bool RenameNodeItem(SItemInfo* node, const std::string& name, Item item,
                      bool own_files_only = false);
  // The folder of a report that is open (in this program or another) among what moving or
  // renaming the node of that node file would take along: a folder node's whole folder, a
  // folderless node's report folder beside it. Empty when none is open.
  static std::string OpenReportFolderOf(const std::string& node_file, bool has_folder);
  // Tells the person, and gives true, when the node cannot be moved, renamed or deleted for an open
  // report among its files.
  bool RefuseForOpenReport(const std::string& node_file, bool has_folder) const;
  // Moves the source node under the target after asking; false only when the move failed.
  bool MoveNode(Item source, Item target);
  // Deletes a node's items and records, its files first going to the trash. False (records and
  // files kept, the user told) when the files cannot go to the trash.
  bool DeleteNodeItem(SItemInfo* node, bool with_files);
  void SetMark(SItemInfo* node, bool mark, bool recurse);
  void ClearMarksFrom(Item item);
  // A marked node whose item goes while its level is built again keeps its mark (and the lock
  // in its node file) until its item is back; one not back when the marks are cleared or the
  // hierarchy closes has its lock taken out of its file then.
  void KeepMark(const SItemInfo* node);
  void RestoreKeptMark(SItemInfo* node);
  void ReleaseKeptMarks();
  uint32_t FindNextMarked(uint32_t node_id) const;
  uint32_t FindPrevMarked(uint32_t node_id) const;
  void ClearAllMarked();
  bool IsMarked(uint32_t node_id) const;
  const std::vector<Item>& GetMultiSelection() const { return m_multiSelection; }

  // --- Loading, refresh and change handling (VTessarkCtrlChanges.cpp) -------------------------
  void CloseHierarchy();
  void ReloadHierarchy();
  bool ReopenHierarchy();
  void RefreshSubtree(SItemInfo* node);
  // Handles one queued change of the directory watcher.
  void OnChange();
  // A message or a host's call the control is handling: while one is handled, a change the
  // watcher tells of (heard as a question or a progress window lets the interface go on) waits
  // until the outermost one is done, so that no level is read again under an operation that
  // holds its nodes. The waiting changes are then told again.
  // The count is the process's (the controls of one process share its interface): a change of
  // any control waits while any is handled, and is told again to that control's window.
  static void EnterHandling();
  static void LeaveHandling();
  // Whether the change message now come is to wait (it is then told again later).
  bool HoldChangeBack();
  // Whether a closed folder node shows no child yet, so its level is read when it opens.
  bool LevelUnread(Item item);
  void ApplyChange(Item item, const std::string& old_path, const std::string& new_path);
  // A file of the item's node renamed in its folder by another program: a node file takes its
  // node along; another file of the node leaves the node bound to its node file.
  void ApplyFileRename(Item item, Item folder_item, const std::string& old_path,
                       const std::string& new_path);
  // A file or folder moved to another folder by another program: the item (0 when its level
  // is not shown) leaves its old level and the node shows at its new place.
  void ApplyMove(Item item, Item old_folder_item, const std::string& new_path);
  // A file renamed in its folder: what still holds the old name there (a capture that came under
  // the name a new node was being given) is a node of its own, shown when no item shows it.
  void ShowNodeLeftUnderName(Item folder_item, const std::string& old_path);
  // The node file at the path was written (by any program): the item's node reads it again.
  void NodeFileWritten(Item item, const std::string& path);
  // A file or folder appeared at the path (made, moved in, or copied into place): the node
  // shows, or its level is read again, or its parent shows that it holds something.
  void FileAdded(const std::string& full);
  // The item of the folder holding the path (the tree's root for the database's own folder), 0
  // when that folder is not shown.
  Item FolderItemOf(const std::string& path) const;
  Item FindItemByPath(const std::string& path, Item start);
  Item FindItemByRelativePath(Item item, std::string_view path);
  bool OpenDatabaseFile(const std::string& path);
  bool OpenDatabase();
  bool CreateDatabase();
  void SetHostApp(const std::string& name, const std::string& path);
  bool IsCaptureHost() const { return m_captureHost; }
  void SetClientEdge(bool edge);
  bool GetClientEdge() const { return m_clientEdge; }
  void AboutBox();
  void OpenNode(uint32_t node_id);
  // Asks the program registered for the node type's LAUNCH text ("Host Applications" in the
  // control's profile) to open the node: a running host gets an open-node request in the root
  // file; a host that does not run is started with the node file's path as its one argument.
  // False when neither happened.
  bool OpenNodeInHost(SItemInfo* node);
  // Acts on an open-node request addressed to this process: the host is asked to edit the node.
  void TakeOwnOpenNodeRequest();
  std::string GetNodeTypes() const;
  uint32_t FindNodeByName(uint32_t parent_id, std::string_view stereotype, std::string_view name,
                          bool recursive);
  uint32_t FindFirstChild(uint32_t parent_id, std::string_view stereotype);
  uint32_t FindNextSibling(uint32_t node_id, std::string_view stereotype);
  uint32_t GetParentNodeOfType(uint32_t node_id, std::string_view stereotype);
  void UpdateParentTitle();

  // --- Commands, clipboard and search (VTessarkCtrlCommands.cpp, VTessarkSearch.cpp) ----------
  // A command of the shortcut menu: code -1 asks its state (`enabled`, `checked`), code 0 runs
  // it. False for an id the control does not handle.
  struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool changed = false;  // the command set a state
  };
  bool OnCmdMsg(uint32_t id, int32_t code, CommandState* state = nullptr);
  void Paste(SItemInfo* target);
  // --- A node's files and data (VTessarkCtrlFiles.cpp) -----------------------------------------
  // The node file's folder and the node file's name up to its first full stop: the path its
  // data files are named after.
  std::string GetNodeBasePath(const SItemInfo* node) const;
  // Open file n (1-based), Edit data n (0-based), Set status n (0-based), Delete file n
  // (1-based); true.
  bool OnFileCommand(uint32_t id, SItemInfo* selected);
  void OpenNodeFile(SItemInfo* node, int32_t n);
  void EditNodeData(SItemInfo* node, int32_t n);
  void SetNodeFileStatus(SItemInfo* node, int32_t n);
  void DeleteNodeFile(SItemInfo* node, int32_t n);
  // The files Delete File n sends to the trash.
  std::vector<std::string> FilesOfEntry(SItemInfo* node, int32_t n);
  // The Open, Edit, Delete File and Set Status submenus of the node.
  void AddFileActionMenus(plat::menu::Menu& menu, SItemInfo* node);
  const std::vector<std::string>& GetClipboardPaths() const { return m_clipboardPaths; }
  bool IsCut() const { return m_cut; }
  // The copied nodes' type in the definitions loaded now; null when nothing was copied or they
  // know no such type.
  const VTessarkNode* ClipboardType() const;
  VTessarkSearch& Search();

  // --- Archives, zip archives, protocols, session files and host programs ----------------------
  // (VTessarkCtrlArchive.cpp, VTessarkCtrlZip.cpp, VTessarkCtrlProtocol.cpp)
  // Archives the active node's subtree to a folder the user chooses (dialog 24). Nothing on disk
  // is removed before the copy is checked against the originals, file by file.
  void Archive();
  // Writes the counts and child states that the records below an item (and its own) hold and
  // their node files do not yet.
  void SaveCountsBelow(Item item);
  // Empties an archived node's folder: sub-folders by the same rule with `keep_below`, files
  // deleted unless they are node files kept (those are marked ARCHIVE "*"); without
  // `keep_node_files` the folder itself goes. The node file named `marked` (the archived node's
  // own, which holds where its archive went) keeps its mark. False when anything could not be
  // removed.
  bool CleanArchivedFolder(const std::string& folder, bool keep_node_files, bool keep_below,
                           std::string_view marked = {});
  // The archived copy of an archived node (archive text not empty nor "*") exists there.
  bool ArchivedCopyExists(const std::string& location, SItemInfo* node, Item item);
  void RestoreFromArchive(SItemInfo* node, Item item);
  // A trial with the node files of its ancestors, the files they name and the hierarchy
  // definition, into a zip archive that is read back and checked before the command ends.
  void ExportToZip(SItemInfo* node);
  // The subtree below the item into a new workbook, one row per node (VTessarkExcelExport.cpp).
  void ExportToExcel(Item item);
  // A file summary's pairs (type image number + 128, status mask + 128) as text: each known
  // type's name, then " k.name" for every status bit k from 1 up, then a blank.
  static std::string DescribeFileSummary(std::string_view pairs,
                                         const std::map<int32_t, std::string>& type_names);
  // Unpacks an archive under a folder the user chooses and opens it as the current hierarchy.
  // Entries that would land outside that folder, and archives larger than the space left there,
  // are refused before anything is written.
  void ImportFromZip();
  // The protocol chosen for a new node of a type that uses protocols; empty for none.
  std::string SelectProtocol(SItemInfo* node);
  void NextInProtocol();
  void AdvanceProtocol();
  // The id of the trial made for the step in the protocol's session (named as the step offered
  // it), or 0 (the active node) when there is none.
  uint32_t StepTrial(const STessarkProtocolEntry& step);
  void GenerateSessionFile();
  // Dispatches the messages waiting in the thread's queue.
  void PumpMessages();
  const std::vector<STessarkProtocolEntry>& GetProtocolSteps() const { return m_protocol; }
  // The current step's position; -1 while no protocol runs.
  int32_t GetCurrentStep() const { return m_currentStep; }
  uint32_t GetProtocolNode() const { return m_protocolNode; }
  // Named test seam: runs on the archived copy of a subtree before it is checked against the
  // originals, so a test can damage the copy as a failing disk would.
  static std::function<void(const std::string& copy)>& ArchiveCopyHookForTests();

 public:
  // Shortcut menu commands.
  enum Command : uint32_t {
    kCmdNew = 301,
    kCmdDelete = 304,
    kCmdFont = 306,
    kCmdRename = 307,
    kCmdOpen = 308,
    kCmdEdit = 309,
    kCmdOpenDatabase = 310,
    kCmdMark = 314,
    kCmdRestore = 315,
    kCmdRefresh = 317,
    kCmdImportNode = 318,
    kCmdGenerateSes = 319,
    kCmdDeleteFile = 320,
    kCmdAutoImport = 321,
    kCmdClearMarks = 322,
    kCmdNextInProtocol = 325,
    kCmdSortName = 326,
    kCmdSortOldest = 327,
    kCmdSortNewest = 328,
    kCmdExportExcel = 329,
    kCmdExportZip = 330,
    kCmdImportZip = 334,
    kCmdCopy = 57634,
    kCmdCut = 57635,
    kCmdPaste = 57637,
    kCmdNewBase = 10000,
    kCmdOpenFileBase = 10100,
    kCmdEditDataBase = 10200,
    kCmdStatusBase = 10300,
    kCmdDeleteFileBase = 10400,
  };
  static constexpr uint32_t kDialogAbout = 1;
  // Posted to the tree's window when a level read meets node files that do not read as node
  // files: the person is told of them once the tree is built.
  static constexpr uint32_t kTellUnreadableMessage = 0x80EE;
  // The tree's own window procedure, under the control's.
  void* BaseTreeProc() const { return m_treeProc; }

 private:
  // Empties the node's column text and redraws its row (the node's file text is left alone).
  void InvalidateRow(Item item, SItemInfo* node);
  plat::Handle MakeFrame(plat::Handle parent, const plat::Rect& rect, uint32_t id);
  void HookTree();
  void UnhookTree();
  void EndDrag();
  void InvalidateHeader();
  void ArmColumnResize(plat::Point point);
  void ResizeColumn(int32_t x);
  void SelectionChanged(Item previous, Item item);
  bool EndLabelEdit(Item item, const char* text);
  void DefaultCommand(plat::Point point);
  void ResetInteraction();
  void DeleteSelected();
  void Sort(SItemInfo* selected, int32_t wanted);
  // Auto Import: the loose files of the selected node's level become nodes, which the tree then
  // shows; the person is told when there was nothing to import or some could not be.
  void AutoImport(SItemInfo* selected);
  void CopySelected(bool cut);
  void ImportNode(SItemInfo* selected);
  void SelectFont();
  void AddArchiveMembers();
  // The key of this session's open-node requests, kept in the user's own settings for the
  // programs that send them.
  void PublishOpenNodeKey();
  void WithdrawOpenNodeKey();
  void BuildDispatchTable();
  void AddMarkAndFindMembers();
  void AddDataMembers();
  void AddPathMembers();
  VTessarkVariant DiscreteDataOf(SItemInfo* node, bool database_fallback, std::string data_type,
                                 std::string set, std::string_view variable);
  VTessarkVariant EnumerateOf(SItemInfo* node, std::string data_type, std::string_view variable);
  // The node at a node-file path: a tree record, else `temporary` filled from the node file.
  SItemInfo* NodeAtPath(const std::string& path, std::unique_ptr<SItemInfo>& temporary);
  // The node a path-based call works on (`depth` bounds parent chains that loop).
  SItemInfo* PathCallNode(const std::string& path, std::string_view node_type,
                          std::unique_ptr<SItemInfo>& temporary, std::string& parent_path);
  Item ExpandToPath(std::string path, Item start);
  // One step of a walk down the tree along a path below `parent`: the first child whose text
  // equals the path's first component ignoring case (for a path without "/", its name part),
  // children without text skipped when `skip_unnamed`; 0 when none. `rest` is what follows the
  // component; `last` says the child ends the walk (nothing follows, or what follows names it).
  struct PathStep {
    Item child = 0;
    std::string rest;
    bool last = false;
  };
  PathStep PathChild(Item parent, const std::string& path, bool skip_unnamed) const;
  // The record of a host's id for the data methods: 0 is the active node.
  SItemInfo* DataNode(uint32_t node_id) const;
  // A node as an edit or a paste found it when it began: its id, where it was (its node file, or
  // for a node known by its capture the capture's path without its extensions), and its type's and
  // its own name as the person knows them.
  struct NodeAsBegun {
    uint32_t id = 0;
    std::string path;
    std::string type;
    std::string name;
    uint64_t renamesBefore = 0;  // the renames heard when it began
  };
  NodeAsBegun RememberNode(const SItemInfo* node) const;
  // The node such an edit writes into now. Another program may have renamed or deleted it
  // meanwhile, and its record may have gone with its level: it is its record while that is live
  // and the node still there, else the node found where the renames heard since took it (a
  // record of the tree, or `temporary`). Null when this program knows of no place it is now.
  SItemInfo* NodeNow(const NodeAsBegun& begun, std::unique_ptr<SItemInfo>& temporary);
  // Tells the person that the node was renamed or deleted by another program: with what was
  // entered for it (which is not saved), or that nothing was changed.
  void TellNodeGone(const NodeAsBegun& node, const std::string* entered = nullptr) const;
  // The renames and moves the watcher reported, by full path (the latest last), a bounded few.
  void NoteRename(const std::string& from, const std::string& to);
  // Where the node file at the path (or the capture of a node known by its capture, by its path
  // without extensions) is now, following the renames heard after the first `since` ones (those
  // before are of other times: a name may have been given again since); empty when nothing of it
  // is there.
  std::string FollowRenames(std::string path, uint64_t since) const;
  // Tells the person of the node files met while levels were read that do not read as node
  // files, each once while the control lives.
  void TellUnreadableFiles();
  void CreateAutoReport(SItemInfo* node, std::string_view set, std::string_view variable,
                        const VTessarkVariant& value);
  // Fires one event to the host's sink; false when the sink does not take the event (a member it
  // does not know).
  bool FireEvent(int32_t id, std::vector<plat::com::Variant> args);
  // Makes a record of the database owned by the control.
  SItemInfo* NewRecord(bool new_node);
  void DeleteRecord(SItemInfo* node);
  std::vector<Item> ChildrenOf(Item item) const;
  std::string ItemText(Item item) const;
  void SetChildState(SItemInfo* node, int32_t state);
  // Finds the node file of a record (Algorithms of ReadAndInsertNode); its PARENT tag.
  bool FindNodeFile(SItemInfo* node, SItemInfo* parent, const std::string& folder,
                    const std::string& stem);
  void DetermineType(SItemInfo* node, SItemInfo* parent, bool is_folder, const std::string& folder,
                     const std::string& stem);
  void InsertPendingNodes(Item item);
  // The names in a folder that match a pattern, in listing order: taken from the listing of the
  // level being built when the folder is its folder, else listed.
  std::vector<std::string> NamesInFolder(const std::string& folder, const std::string& stem,
                                         std::string_view pattern_after_stem);
  // The entries of the level being built that may be named by a stem: those whose text before
  // the first "." is the stem ignoring case. Nothing when the folder is not the level's, or the
  // stem holds a "." or a wildcard.
  std::optional<std::vector<const plat::files::FolderEntry*>> LevelEntriesOf(
      const std::string& folder, const std::string& stem);
  struct LevelListing;
  // A folder's listing, with the folder's identity and change time taken just before it when
  // stamped; nothing when the folder cannot be read.
  std::shared_ptr<LevelListing> ListLevel(const std::string& folder, bool stamped);
  // Lists a folder node's own folder and keeps the listing for its first level.
  void KeepOwnListing(const std::string& folder);
  // The kept listing of a folder while the folder is unchanged since, given up unless it is to be
  // left kept (a look at whether the folder has children); nothing otherwise.
  std::shared_ptr<LevelListing> TakeKeptListing(const std::string& folder, bool leave_kept);
  // Drops the kept listing of a folder (a path with or without its final "/").
  void ForgetKeptListing(std::string folder);
  void LoadSymbols();
  SItemInfo* NearestLockable(SItemInfo* node) const;
  SItemInfo* FindPotentialParentOfType(const VTessarkNode* type, Item start) const;
  bool NameFileExists(const std::string& folder, const std::string& name) const;
  int64_t CreationTimeOf(SItemInfo* node);

  VHierarchyDatabase& m_db;
  plat::com::DispatchTable m_dispatch;
  plat::com::ComPtr<plat::com::Dispatch> m_sink;
  plat::Handle m_window = plat::kNullHandle;
  std::unordered_map<uint32_t, std::unique_ptr<SItemInfo>> m_records;
  std::vector<SItemInfo*> m_pending;
  // The node files of marked nodes whose items went while their levels were built again.
  std::unordered_set<std::string> m_keptMarks;
  // While a level is built: its folder's listing.
  LevelListing* m_level = nullptr;
  // The own folders of folder nodes whose levels are not built yet, listed when their node files
  // were sought, by folder path (ending in "/"): each folder is listed once for both.
  std::unordered_map<std::string, std::shared_ptr<LevelListing>> m_keptListings;
  // The kept listing made as the node being read sought its file, while that node is read.
  LevelListing* m_justListed = nullptr;
  SItemInfo* m_topNode = nullptr;
  Item m_activeItem = 0;
  Item m_lastCreatedItem = 0;
  // The node just made whose name is being typed, while that first label edit lasts.
  Item m_namingNewItem = 0;
  bool m_deleting = false;
  bool m_autoImportRunning = false;
  // The font of the edit box of a name being renamed: the rows' font.
  std::unique_ptr<plat::gfx::Font> m_labelEditorFont;
  // While Auto Import runs: the nodes it gave a node file, and how many it could not.
  std::vector<uint32_t> m_autoImported;
  int32_t m_autoImportFailures = 0;
  bool m_disableAutoUpdate = false;
  bool m_backgroundAutoImport = true;
  bool m_loadCancelled = false;
  bool m_loaded = false;
  std::function<void(SItemInfo*)> m_openNode;
  bool m_openingInHost = false;
  std::shared_ptr<plat::gfx::ImageList> m_nodeSymbols;
  plat::Handle m_nodeSymbolsHandle = plat::kNullHandle;  // what GetNodeSymbols hands out
  std::unique_ptr<plat::gfx::ImageList> m_fileSymbols;
  std::unique_ptr<plat::gfx::Font> m_font;
  uint32_t m_textColour = 0;
  int32_t m_outPrecision = 0;
  int32_t m_clipPrecision = 0;
  // The font settings as this control last read or wrote them.
  plat::store::SettingsAsRead m_fontAsRead;
  plat::Handle m_valueEditor = plat::kNullHandle;
  void* m_valueEditorProc = nullptr;
  // The definition edited (null once the value is written), the node whose cell the editor
  // covers, and the entry that holds the value as it was when the editor opened.
  const VTessarkDDV* m_valueEditorData = nullptr;
  uint32_t m_valueEditorNode = 0;
  NodeAsBegun m_valueEditorBegun;
  int32_t m_valueEditorShown = -1;
  std::string m_lockOwner;
  std::string m_lockedNodeFile;

  // The window.
  plat::Handle m_frame = plat::kNullHandle;
  plat::Handle m_scrollBar = plat::kNullHandle;
  void* m_treeProc = nullptr;
  uint32_t m_arrowCursor = 0;
  uint32_t m_sizeCursor = 0;
  uint32_t m_noCursor = 0;
  uint32_t m_moveCursor = 0;
  uint32_t m_copyCursor = 0;
  int32_t m_resizeStart = 0;
  Item m_keepCaret = 0;       // the caret a Ctrl-click left in place ...
  Item m_keepCaretWhile = 0;  // ... while the tree's selection is this item
  // The data columns' texts of the records, NUL-separated, built when a row is drawn.
  std::unordered_map<uint32_t, std::string> m_columnText;
  plat::Rect m_bounds;
  int32_t m_rowHeight = 0;
  int32_t m_columnScroll = 0;
  bool m_firstPaint = true;
  bool m_createFailed = false;
  bool m_clientEdge = false;
  bool m_updateParentDecorations = true;
  bool m_captureHost = false;
  bool m_fontChanged = false;
  // Mouse: a column armed for resizing (-1 none), resizing, dragging a node.
  int32_t m_sizingColumn = -1;
  bool m_resizing = false;
  Item m_dragSource = 0;
  Item m_dropTarget = 0;
  uint32_t m_dragCursor = 0;
  uint32_t m_currentCursor = 0;
  Item m_editedItem = 0;
  std::vector<Item> m_multiSelection;
  // The renames and moves the watcher reported, each by its number (counted from 1 since the
  // control was made), its old full path and its new one.
  struct RenameHeard {
    uint64_t number;
    std::string from;
    std::string to;
  };
  std::deque<RenameHeard> m_renamesHeard;
  uint64_t m_renamesCounted = 0;
  // Node files met that do not read as node files: those told of, and those to tell of once the
  // levels being read are built.
  std::unordered_set<std::string> m_unreadableTold;
  std::vector<std::string> m_unreadableToTell;
  // The clipboard: the node files (or captures' paths) and the records' ids as they were copied.
  std::vector<std::string> m_clipboardPaths;
  std::vector<uint32_t> m_clipboardIds;
  uint64_t m_clipboardRenamesBefore = 0;
  std::vector<Item> m_clipboardParents;
  // The copied nodes' type by its name: the definitions it came from go when the database is
  // reloaded or another one opened, and the paste takes the type as they know it then.
  std::string m_clipboardTypeName;
  bool m_cut = false;
  std::unique_ptr<VTessarkSearch> m_search;
  // The protocol run.
  std::vector<STessarkProtocolEntry> m_protocol;
  int32_t m_currentStep = -1;
  uint32_t m_protocolNode = 0;
};
