#pragma once
// The one object through which the control reaches the on-disk hierarchy of patients, sessions,
// trials and the other node kinds: the root file, the hierarchy definition with its node, file
// and discrete data types, the node files of the nodes (read through a per-node text cache,
// written key by key or section by section with atomic rewrites), node file numbering, renaming
// of nodes with their folders and data files, and the settings kept for the user.
//
// Names of nodes come from users and become folder and file names: every name that reaches the
// disk is checked (IsValidNodeName), so that no name can lead outside the database folder.
//
// User-interface thread only. The watcher's thread never calls the database.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/store/WriteBehind.h"
#include "tessark/SItemInfo.h"
#include "tessark/VTessarkDDV.h"
#include "tessark/VTessarkFile.h"
#include "tessark/VTessarkNode.h"
#include "tessark/VTessarkVariant.h"

class VDatalink;
class VDirectoryTreeWatcher;
namespace plat::files {
struct FolderEntry;
}

class VHierarchyDatabase {
 public:
  // Forms of GetNodePath.
  enum PathForm : uint32_t {
    kFullPath = 0x8000,            // the path in the file system
    kFileName = 0x8001,            // the node file's name alone
    kDatabaseRelative = 12345678,  // "$\" and the path below the root folder, "\" separated
  };
  static constexpr size_t kColumns = 20;

  VHierarchyDatabase();
  ~VHierarchyDatabase();
  VHierarchyDatabase(const VHierarchyDatabase&) = delete;
  VHierarchyDatabase& operator=(const VHierarchyDatabase&) = delete;

  // The control window that the directory watcher notifies; 0: no watcher is started.
  void SetWindow(plat::Handle window) { m_window = window; }
  // The host application's name; it names the column-width values.
  void SetHostName(std::string name) { m_hostName = std::move(name); }

  // --- Loading and the root --------------------------------------------------------------------
  // Reads the current root file (the preferences' current path) and its definition file. 1 on
  // success; 0 after telling the user why.
  int32_t LoadDefinitions();
  // Binds the root folder and root file and starts the watcher. False (nothing changed) after
  // telling the user when the folder is not there or the root file cannot be reached.
  [[nodiscard]] bool OpenRoot(const std::string& folder);
  void ClearDefinitions();

  SItemInfo* GetRoot() const { return m_root.get(); }
  const std::string& GetRootFolder() const { return m_rootFolder; }
  const std::string& GetRootFile() const { return m_rootFile; }
  const std::string& GetDefinitionFile() const { return m_definitionFile; }
  const std::string& GetDatabaseName() const { return m_databaseName; }
  const std::string& GetDescription() const { return m_description; }
  const std::string& GetDatalink() const { return m_datalink; }
  const std::string& GetDatalinkObject() const { return m_datalinkObject; }
  const std::string& GetDatalinkPath() const { return m_datalinkPath; }
  const std::string& GetMapFile() const { return m_mapFile; }
  const std::string& GetLastNode() const { return m_lastNode; }
  void SetLastNode(std::string path) { m_lastNode = std::move(path); }
  // The log-on name of the user, as node locks record it (read when the definitions load).
  const std::string& GetUserName() const { return m_userName; }
  VDirectoryTreeWatcher* GetWatcher() const { return m_watcher.get(); }
  // Stops watching the root folder (the window that heard the changes is gone).
  void StopWatcher();

  // --- Type lookups ----------------------------------------------------------------------------
  size_t GetNodeTypeCount() const { return m_nodeTypes.size(); }
  size_t GetFileTypeCount() const { return m_fileTypes.size(); }
  const std::vector<std::unique_ptr<VTessarkDDV>>& GetDiscreteData() const {
    return m_discreteData;
  }
  // 1-based; null out of range.
  const VTessarkNode* GetNodeType(int32_t n) const;
  const VTessarkFile* GetFileType(int32_t n) const;
  // 1-based position; 0 when absent.
  int32_t GetNodeTypeIndex(const VTessarkNode* type) const;
  // TYPE or STEREOTYPE equal to the text, case ignored; else the default node type.
  const VTessarkNode* FindNodeType(std::string_view text) const;
  // The first node type whose TYPE begins the tag (case ignored); `number` gets the rest of the
  // tag as a number. Else the default node type and `number` unchanged.
  const VTessarkNode* FindNodeTypeByTag(std::string_view tag, int16_t& number) const;
  const VTessarkFile* FindFileTypeByExtension(std::string_view path) const;
  // Index among the known extensions ("tnf" first, then every file type's); -1 when absent.
  int32_t FindKnownExtension(std::string_view path) const;
  const VTessarkNode* GetDefaultNodeType() const { return &m_defaultNode; }
  const VTessarkFile* GetDefaultFileType() const { return &m_defaultFile; }
  const VTessarkNode* GetTrialType() const { return m_trialType; }
  int32_t GetLargestFileImage() const { return m_largestFileImage; }
  int32_t GetWidestInformation() const { return m_widestInformation; }
  const std::vector<std::string>& GetKnownExtensions() const { return m_knownExtensions; }

  // --- Paths and names -------------------------------------------------------------------------
  std::string GetNodePath(const SItemInfo* node, PathForm form) const;
  // The node's folder with a trailing "/".
  std::string GetNodeFolder(const SItemInfo* node) const;
  // The full path of a database-relative one ("$\..."); other paths are returned native. A
  // database-relative path that climbs out of the database ("..") gives an empty text.
  std::string ResolveNodePath(std::string_view path) const;
  static std::string GetNodeNamePart(std::string_view path);
  static std::string GetNodeTagPart(std::string_view path);
  static std::string MakeNodeFileName(const VTessarkNode& type, int32_t number,
                                      std::string_view name);
  static std::string FormatNodeTag(const VTessarkNode& type, int32_t number,
                                   std::string_view prefix = {});
  // ";"-terminated names of the node's data files (everything in its folder with its name part
  // but the node file and folders).
  std::string GetNodeFiles(const SItemInfo* node) const;
  static std::string NextName(std::string_view text);
  // A name that may become a folder or file name: not empty, none of \ / < > : " | $ . and no
  // control characters.
  static bool IsValidNodeName(std::string_view name);

  // --- Node files ------------------------------------------------------------------------------
  // A key of the node file through its text cache; "~@" reads as a line break (CR LF).
  std::string ReadNodeKey(SItemInfo* node, std::string_view section, std::string_view key,
                          std::string_view default_value = {});
  // Creates the node file when needed; a null value deletes the key. Line breaks are stored as
  // "~@". Nonzero on success.
  int32_t WriteNodeKey(SItemInfo* node, std::string_view section, std::string_view key,
                       std::optional<std::string_view> value);
  // Several keys of one node file in one rewrite, each as WriteNodeKey would write it (a value
  // already stored as it is is not written again). 1 when all were written or unchanged.
  struct NodeKey {
    std::string section;
    std::string key;
    std::string value;
  };
  int32_t WriteNodeKeys(SItemInfo* node, const std::vector<NodeKey>& keys);
  std::string ReadNodeInformation(SItemInfo* node, const VTessarkNode& type);
  int32_t WriteNodeInformationKey(SItemInfo* node, const VTessarkNode& type,
                                  std::string_view value);
  // The [Node Information] of a ".tnf" file into the node; the PARENT value is the result.
  // `listed_plain`: the folder's listing showed a plain file under the path's name.
  // `folder_fd`, when open, is the path's folder: the file is opened by its name in it.
  std::string ReadNodeHeader(const std::string& path, SItemInfo* node, bool listed_plain = false,
                             int folder_fd = -1);
  // Writes the node's [Node Information] in one replacement; "True" on success, else empty.
  std::string WriteNodeHeader(const std::string& path, SItemInfo* node);
  int32_t WriteReference(SItemInfo* node);
  int32_t SetArchived(SItemInfo* node, std::string_view text);
  int32_t WriteParent(const std::string& parent_path, SItemInfo* node);
  int32_t RefreshParentKey(SItemInfo* node);
  // Whether the folder, every link on the way to it followed, is the database folder or lies
  // inside it. Without a database folder nothing lies outside.
  bool IsFolderInsideDatabase(const std::string& folder) const;
  // Makes the file at the path (a node file, or another file the control writes in the
  // database) ready to be written; false, with nothing changed, when it may not be. Its folder
  // must lie inside the database. A link at the path is replaced by a new file of the database's
  // own holding what the link led to (nothing, for a link that leads nowhere), renamed over the
  // link: the write that follows never reaches the file the link named, wherever that lies. A
  // node file that does not read as one is never written: the person is told which (unless the
  // write is one the person did not ask for, QuietRefusals).
  bool PrepareFileWrite(const std::string& path);
  // Whether the file at the path, when there is one, reads as a node file: a plain file of a
  // settings file's size holding INI text (no control characters but tabs and line ends, a
  // section before any key). A file that is not there reads as one (a write makes it).
  bool ReadsAsNodeFile(const std::string& path) const;
  // Tells the person that the node file does not read as one and that nothing is written into it.
  void TellUnreadable(const std::string& path) const;
  // While one lives, a node file that does not read as one is left alone without a word: the
  // writes of the counts and times the control keeps by itself are no person's edit.
  class QuietRefusals {
   public:
    explicit QuietRefusals(VHierarchyDatabase& db) : m_db(db) { ++db.m_quietRefusals; }
    ~QuietRefusals() { --m_db.m_quietRefusals; }
    QuietRefusals(const QuietRefusals&) = delete;
    QuietRefusals& operator=(const QuietRefusals&) = delete;

   private:
    VHierarchyDatabase& m_db;
  };
  // Whether something of the node is still where its record says: its node file, or for a node
  // known without one, a file or folder of its name beside its siblings (its capture), or its own
  // folder. Another program may have renamed or deleted the node since the record was made.
  bool NodeIsThere(const SItemInfo* node) const;
  // The node's file, ready for its keys: a node file that has gone (another program renamed or
  // deleted the node) is never made anew, and a node known without one (by its capture) gets
  // one only while something of it is there. False when the node has no file to write.
  bool NodeFileForWrite(SItemInfo* node);
  // Binds the node to its node file, found in the node's folder (the earliest modified of several
  // by its name), or with `create` made anew. For a look-up that creates nothing, `listing` may
  // give the folder's entries as the caller read them a moment before: all of them, or at least
  // those whose text before the first "." is the name ignoring case.
  bool EnsureNodeFile(SItemInfo* node, bool create, std::string_view name,
                      const std::vector<plat::files::FolderEntry>* listing = nullptr);
  void ReleaseNodeText(SItemInfo* node);
  // Forgets the node's file (the record no longer points at one).
  static void FreeNodeFileItem(SItemInfo* node);
  int64_t GetCreationTime(SItemInfo* node, int64_t fallback);
  void UpdateNodeTime(SItemInfo* node);
  std::string GetNodeFileStatus(SItemInfo* node) const;

  // --- Renaming --------------------------------------------------------------------------------
  // With `own_files_only` (a node just made, named for the first time) only the node's own
  // folder and node file take the name: files of the folder that the node did not make keep
  // theirs.
  int32_t RenameNode(SItemInfo* node, std::string_view name, bool own_files_only = false);
  // Renames the node's files in its folder from the old name part to the node's name; the
  // lower-cased extensions of the renamed files are appended to `extensions`. The node stays
  // bound to its node file; with `own_file_only` no other file is renamed.
  void RenameNodeFiles(SItemInfo* node, std::string_view old_name,
                       std::vector<std::string>& extensions, bool own_file_only = false);
  // A folderless node's report folder (named after the node beside its files, holding a report)
  // takes the node's new name; a folder of that name already there is kept and the report stays.
  void RenameNodeReportFolder(SItemInfo* node, std::string_view old_name);
  // Whether the folder (without a trailing separator) holds a report: a layout file (".vrf")
  // with its data file (".dat") beside it. A folderless node's report lies in such a folder of
  // the node's name beside the node's files.
  static bool HoldsReport(const std::string& folder);
  // Points the node at the node file of that full path (its folder and file name). A path of
  // any other file leaves the node without a node file.
  void RebindNodeFile(SItemInfo* node, const std::string& path);
  // Whether the path names a node file (".tnf"): the only file a node's keys are written into.
  static bool IsNodeFileName(std::string_view path);
  // Places the node under the parent (the root when null) after a move or rename: a folder node
  // gets its folder inside the parent's folder (or `folder` when given), a folderless node the
  // parent's folder (or, when its file is not there, a folder of its own name). The parent is
  // set only when the node file is found there; otherwise the node is left without one.
  void RebindNode(SItemInfo* node, SItemInfo* parent, const std::string& folder = {});

  // --- Node records ----------------------------------------------------------------------------
  // A record for a node of this database (child counts for every node type).
  std::unique_ptr<SItemInfo> MakeNode(bool new_node) const;
  // Writes a changed record's child counts, HASCHILD and own sort mode back to its node file.
  void SaveCounts(SItemInfo* node);
  // Destroys a record; one not going away saves its counts first.
  void DestroyNode(std::unique_ptr<SItemInfo> node);
  // While one lives, the counts of the records that go are handed to the process's writer
  // instead of being written before each record goes: the whole tree closing need not wait for
  // hundreds of node files to reach the disk. The next load of a database does not wait for
  // them; a sort order a person chose is written before the record goes, as it cannot be
  // recounted.
  class CountsWrittenLater {
   public:
    explicit CountsWrittenLater(VHierarchyDatabase& db) : m_db(db), m_before(db.m_countsLater) {
      db.m_countsLater = true;
    }
    // The outermost one hands what was collected to the writer in one go.
    ~CountsWrittenLater() {
      m_db.m_countsLater = m_before;
      if (!m_before) m_db.HandCountsOver();
    }
    // Room for the counts of this many records more, made before the records go: the list
    // grown while thousands of records are freed would make the heap gather their freed blocks
    // again at each step.
    void Expect(size_t records) {
      m_db.m_countsToWrite.reserve(m_db.m_countsToWrite.size() + records);
    }
    CountsWrittenLater(const CountsWrittenLater&) = delete;
    CountsWrittenLater& operator=(const CountsWrittenLater&) = delete;

   private:
    VHierarchyDatabase& m_db;
    bool m_before;
  };

  // --- Datalink --------------------------------------------------------------------------------
  // Binds the datalink object that the root file names and sets it up; its answer replaces the
  // DATALINK text. False (no datalink) when there is none, it cannot be made or it refuses.
  bool BindDatalink();
  // Shuts the datalink down and releases it.
  void ReleaseDatalink();
  VDatalink* GetDatalinkDriver() const { return m_datalinkDriver.get(); }

  // --- Discrete data ---------------------------------------------------------------------------
  // TYPE or STEREOTYPE equal to the text, case ignored; else the default definition.
  const VTessarkDDV* FindDiscreteData(std::string_view text) const;
  // The definition of a key (exact match, then prefix match), or null; `suffix` gets the key's
  // text after a matched DESCRIPTION.
  const VTessarkDDV* FindDiscreteDataForKey(std::string_view key, std::string_view parent_type,
                                            std::string* suffix = nullptr) const;
  // What a read gives for a defined key that the node file does not hold: the first of its
  // allowed values (what a new value starts as), or nothing (what the node holds).
  enum class Unstored { kFirstAllowedValue, kNothing };
  // Reads one value into `value` or writes it from `value`, through the datalink when one is
  // given, else (or when it fails) the node file. Nonzero on success; a value not there reads
  // as 0 with `value` unchanged.
  int32_t AccessDiscreteData(VDatalink* datalink, SItemInfo* node, VTessarkVariant& value,
                             std::string_view section, std::string_view attribute,
                             std::string_view name, bool set, bool translate,
                             Unstored unstored = Unstored::kFirstAllowedValue);
  // ";"-terminated key names of a section of the node file (or its section names), filtered by
  // a prefix; VT_ERROR when none.
  VTessarkVariant EnumerateNodeSections(SItemInfo* node, std::string_view section,
                                        std::string_view prefix);
  void GetDiscreteDataAttribute(std::string_view section, std::string_view name,
                                std::string_view attribute, VTessarkVariant& value) const;
  bool GetDatabaseData(std::string_view section, std::string_view key,
                       VTessarkVariant& value) const;

  // --- Settings kept for the user --------------------------------------------------------------
  void SaveLastNode(bool clear);
  std::string LoadLastNode();
  // The column widths, kept in the control's profile under the host's name: read at the first
  // paint, written when the database is loaded again or another is loaded; a write leaves the
  // widths as stored now (by the person's other program, say) where this program did not
  // change them since it read them.
  void LoadColumnWidths();
  void SaveSettings();
  // The widths stored now over the ones given (a width not stored keeps its value).
  void ReadColumnWidths(int32_t (&widths)[kColumns]) const;
  int32_t GetColumnWidth(size_t i) const;
  void SetColumnWidth(size_t i, int32_t width);
  // Open-node requests through the root file: another program asks the control of a process to
  // open a node. A request carries the key the receiving control made for its session
  // (OpenNodeKey); one whose key does not match is dropped unread, so a program that can write
  // the shared root file but cannot read the user's own settings cannot make the control act.
  bool PostOpenNodeRequest(uint32_t process_id, std::string_view path, std::string_view key = {});
  std::optional<std::string> TakeOpenNodeRequest(uint32_t process_id, std::string_view key = {});
  // This session's key for open-node requests: 32 random hexadecimal digits, made once.
  const std::string& OpenNodeKey();
  // A node path of an open-node request ("$" for the root folder) as a full path, only when it
  // names a file inside the database folder; else empty.
  std::string ResolveRequestedNode(std::string_view path) const;

  // --- Utilities -------------------------------------------------------------------------------
  // Reading: "~@" becomes CR LF. Writing: CR LF, then a lone LF or CR, becomes "~@".
  static std::string EncodeLineBreaks(std::string_view text, bool to_file);
  std::string LocaliseDecimal(std::string_view text) const;
  // The date of a time as the user's short date format shows it ("12/25/2026" for "M/d/yyyy");
  // empty for a time that cannot be converted.
  static std::string FormatNodeDate(int64_t time);
  void SetDecimalSeparator(std::string separator) { m_decimalSeparator = std::move(separator); }
  // Shows the message for a failed file operation (errno value).
  static void ReportLastError(int error);
  // Shows the message for a file that could not be made or opened, by the cause of the
  // failure (errno value), as a warning. The string id shown; 0 when nothing was shown.
  static uint32_t ReportFileException(int error);

 private:
  const std::string& NodeText(SItemInfo* node);
  // Whether the node file holds the key with this stored text, asked of the file itself when the
  // record's reading says so.
  bool HoldsKey(SItemInfo* node, std::string_view section, std::string_view key,
                std::string_view stored);
  std::string SectionText(SItemInfo* node, std::string_view section);
  std::string Key(uint32_t id) const;
  // The creation time the node file holds in the section; nothing when it holds none.
  std::optional<int64_t> StoredCreationTime(SItemInfo* node, const std::string& section);

  std::unique_ptr<VDirectoryTreeWatcher> m_watcher;
  std::unique_ptr<VDatalink> m_datalinkDriver;
  std::unique_ptr<SItemInfo> m_root;
  std::vector<std::unique_ptr<VTessarkNode>> m_nodeTypes;
  std::vector<std::unique_ptr<VTessarkFile>> m_fileTypes;
  std::vector<std::unique_ptr<VTessarkDDV>> m_discreteData;
  int32_t m_largestFileImage = 0;
  VTessarkNode m_defaultNode;
  VTessarkFile m_defaultFile;
  VTessarkDDV m_defaultDiscreteData;
  const VTessarkNode* m_trialType = nullptr;
  bool m_loadedBefore = false;
  bool m_loaded = false;  // the definitions of the root file were loaded

  std::string m_datalink;
  std::string m_datalinkObject;
  std::string m_rootFolder;
  std::string m_databaseName;
  std::string m_description;
  std::string m_datalinkPath;
  std::string m_mapFile;
  std::string m_lastNode;
  std::string m_definitionFile;
  std::string m_rootFile;
  std::string m_hostName;
  std::string m_decimalSeparator;
  std::string m_userName;
  std::vector<std::string> m_knownExtensions;
  int32_t m_columnWidths[kColumns];
  // The widths as last read or written (nothing before the first read).
  std::optional<std::array<int32_t, kColumns>> m_columnWidthsAsRead;
  int32_t m_widestInformation = 0;
  plat::Handle m_window = plat::kNullHandle;
  std::string m_openNodeKey;
  // The names of the header's keys and section, read from the resources once per load rather
  // than once per node file: TYPE, SORTBY, PARENT, and the section's name.
  struct HeaderNames {
    std::string type, sortBy, parent, section;
  };
  HeaderNames m_headerNames;
  bool m_countsLater = false;
  int32_t m_quietRefusals = 0;
  // While counts are written later: the writes collected for the writer, and where each folder
  // met lies (looked up once per folder, not once per node).
  void HandCountsOver();
  enum class FolderPlace : uint8_t { kOutside, kInside, kInsideNoLink };
  FolderPlace PlaceOfFolder(const std::string& folder);
  std::vector<plat::store::IniChange> m_countsToWrite;
  std::unordered_map<std::string, FolderPlace> m_foldersInside;
};
