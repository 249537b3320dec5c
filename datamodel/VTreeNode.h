#pragma once
// A folder of a report's data tree: an element that holds an ordered list of child folders and
// an ordered array of data objects. Trials, subjects, event contexts, segments and averaged data
// are kinds of folder; the root of every tree belongs to a data source (VDataSource).
//
// Ownership (VRef.h): a folder holds its children and its data objects through VRef. Children
// belong to one folder at a time; a data object may stand in several folders and dies with the
// last one that releases it. Taking a child out (RemoveChild) hands the caller its VRef.
//
// Keys: a child added with the unique option gets the key "%d %d" of its element type and the
// first free counter, and is placed among the siblings of its type in key order. Paths join the
// names (display names, or keys with use_key) from the root by "/"; a key path starts with the
// root's key "$". Written with a path style, the trial's key is replaced by as many leading
// letters of "ACTIVE" and resolves through the trial selected on the data bar.
//
// Record (version 5; versions 1 to 6 are read): version byte, the element record, node-file
// flag (4+), child count and each child as class name and record, database section and
// attribute (2+), placeholder flag, the importer object (tag and record) when there is one, the
// data objects as class name and record (unless the importer restores them), the properties
// (3+), the info section and info attributes (5).
//
// A placeholder is written without its data, except the virtual points and expression values
// computed from its trial's markers, which wait in it for the trial that fills it: a placeholder
// that keeps any is written as version 6, whose data objects are the kept points, each as its
// class name and a buffer holding a stream of its own (head and record). They are read as
// records; a folder that stops being a placeholder makes them its last data objects, bound to
// the markers they name. A Calculated folder, and each folder in it, stops being a placeholder
// with the folder above it, as no trial holds what the report calculates.
//
// Every structural change (a folder or data object added or removed, contents cleared) marks
// the active report's data modified (SetActiveDataModified).
//
// User-interface thread only; the cursor members make the element iteration non-reentrant.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VRef.h"

class VData;
class VInterface;
class VType;

class VTreeNode : public VDataBarElement {
 public:
  static constexpr uint8_t kRecordVersion = 5;
  // The record of a placeholder that keeps virtual points.
  static constexpr uint8_t kKeptPointsVersion = 6;

  VTreeNode();
  // A folder of the type, named after it (the type's string-table text).
  explicit VTreeNode(uint32_t element_type);
  VTreeNode(const std::string& name, uint32_t element_type);

  // --- element operations
  bool ResolveReferences() override;
  VTreeNode* GetParent() const override { return parent_; }
  VDataSource* GetDataSource() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  bool HasNoObservers() const override;
  bool HasNoDependents() const override;
  // With a trailing "/".
  std::string GetPath(bool use_key, int32_t path_style) const override;
  std::string GetClassName() const override { return "VTreeNode"; }
  void ExportToExcel(VExcelExport& target) override;
  void SetIgnoreStdev(int32_t flag) override;
  VRef<VDataBarElement> CreateInstance() const override;

  // --- folder operations
  // A copy of this folder; with contents its children are duplicated (with new keys) and its
  // data objects shared.
  virtual VRef<VTreeNode> Duplicate(bool with_contents);
  // A folder is taken out of its parent's subtree (and goes unless the caller holds a VRef); a
  // data object is released when the folder belongs to a data source. True when removed.
  virtual bool RemoveElement(VDataBarElement* element);
  // Empties the data array; used when the objects have been handed elsewhere.
  virtual void ClearDataArray();
  virtual void AddElement(VDataBarElement* element);
  // Appends the object, becomes one of its owners and gives it the key "<type text> <count>".
  virtual void AddData(VData* data);
  virtual bool HasData() const { return !data_.empty(); }
  virtual void SetPlaceholder(intptr_t marker, bool recursive);
  // Kinds rebuild what they derive from their contents; called after a placeholder was filled.
  virtual void RefreshContents() {}
  // Resolves a path below this folder; the path loses its matched components.
  virtual VDataBarElement* MatchesPath(std::string& path, bool use_key);

  // --- tree building
  void AddChild(VTreeNode* child, bool unique);
  // Takes the folder out of the subtree (searched depth first); null when it is not there.
  VRef<VTreeNode> RemoveChild(VTreeNode* child);
  // Deletes every child and releases every data object.
  void DeleteContents();
  // The folder's children and objects, taken out whole while the folder is filled anew (a
  // trial read again from its file): put back as they were when that fails, else let go.
  // Objects on hold stay this folder's own until they are let go.
  struct HeldContents {
    std::vector<VRef<VTreeNode>> children;
    std::vector<VRef<VData>> data;
  };
  HeldContents HoldContents();
  // Deletes what the folder holds now and puts the held contents back in their places.
  void PutBackContents(HeldContents held);
  // Releases the held contents, as DeleteContents releases the folder's own.
  void LetGoContents(HeldContents held);
  int32_t GetChildCount() const { return static_cast<int32_t>(children_.size()); }
  VTreeNode* GetChild(int32_t index) const;
  // The index must be valid.
  VData* GetData(int32_t index) const;
  int32_t GetDataCount() const { return static_cast<int32_t>(data_.size()); }
  // Searching from the end; -1 when absent.
  int32_t IndexOfData(const VData* data) const;
  bool HoldsData(const VData* data) const { return IndexOfData(data) >= 0; }
  int32_t CountDataInSubtree() const;

  // --- searches
  // Depth first, this folder first: exact compares the saved name or display name (case
  // sensitive); otherwise the display name starts with the name.
  VTreeNode* FindNode(const std::string& name, bool exact);
  VTreeNode* FindNodeOfType(uint32_t type);
  VTreeNode* FindNthChildOfType(uint32_t type, int32_t n);
  bool ContainsNodeNamed(const std::string& name) const;
  void CollectNodesOfType(uint32_t type, std::vector<VTreeNode*>& list);
  VData* FindDataOfType(uint32_t type) const;
  // The last object whose name (or key with use_key) equals the name, ignoring case.
  VData* FindData(const std::string& name, bool use_key, bool recursive) const;
  VTreeNode* FindHolderOfData(const VData* data);
  // This folder or the nearest ancestor of the type; averaged folders count as trials.
  VTreeNode* FindAncestorOfType(uint32_t type);
  bool IsAncestorOf(const VDataBarElement* element) const;
  VTreeNode* GetRoot();
  // The ancestor directly below the root (null for the root) and its display name.
  VTreeNode* GetTopLevelNode();
  std::string GetTopLevelName();
  VTreeNode* FindSubjectNode(bool search);
  VInterface* FindInterfaceFile(bool walk_up);
  // A name "<base><n>" that no data object here or below has, n counting on from the base's
  // trailing number.
  std::string MakeUniqueDataName(const std::string& base) const;

  // --- iteration: the children first, then the data objects; null at the end
  void ResetIterator();
  VDataBarElement* NextElement();
  VTreeNode* NextChild();

  // --- folder-wide passes
  // The folders below first, then this folder's data objects from last to first.
  void SetDataProperty(const std::string& name, const std::string& name_prefix, const VType* value);
  // The folders below first, then every data object of this folder.
  void InvalidateAllData(VObservationNode* view);
  void CheckFileTimes();
  // Deletes every child folder left with no children and no data (segment folders stay).
  void PruneEmptyFolders();
  // Segment folders are kept by PruneEmptyFolders.
  virtual bool IsSegmentNode() const { return false; }

  // --- users' commands (VTreeNodeCommands.cpp, VTreeNodeScript.cpp)
  // The folder's items of the data bar's context menu.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // Templates: a placeholder is a folder saved without data and filled later from a trial.
  // Setting marks the subtree; clearing also clears every ancestor; Muscle Set folders ignore it.
  bool IsPlaceholder(bool recursive) const;
  // The virtual points a placeholder keeps for the trial that fills it, read and not yet made.
  size_t GetKeptPointCount() const { return kept_points_.size(); }
  // Placeholder folders (and those above one) show generic names ("File 2") until restored.
  void ShowTemplateNames();
  void RestoreDisplayNames();
  // Fills this template folder's placeholders from the source folder's subtree; what matched
  // and what did not is appended to the log (each line ends in CR LF). True when anything was
  // filled. The virtual points the placeholders kept that find no markers in what filled them
  // are also said in `points_without_markers` (one paragraph each) when it is given.
  bool ApplyToTemplate(VTreeNode* source, std::string& log,
                       std::string* points_without_markers = nullptr);
  // Merges an imported folder into the folder of the same display name in this subtree (or adds
  // it as a new child when there is none).
  void MergeNode(VTreeNode* folder, bool root_only);
  // "Mark Node": at most one trial under a parent is marked; marking the marked one unmarks it.
  void MarkCurrentTrial();
  // Exchanges the places, keys, descriptions and database fields of this folder's trial and
  // the other trial; false, changing nothing, unless both are trials directly under the root.
  bool SwapTrials(VTreeNode* other);
  // The data-management node file of the folder's trial; empty when none (may ask the user).
  std::string FindNodeFile();
  void SetDescriptions(const std::string& section, const std::string& attribute);
  void RefreshDescriptionFromDatabase();
  // After trials were imported from the data-management database: Subject Parameters folders,
  // trial descriptions and subject measurements.
  void AssignDatabaseInfo(const std::string& session_path);
  bool CollectImportedTrialNames(std::string& text);
  // A new muscle (kind 44) or wrap object (kind 45) edited for the nearest Subject Data folder;
  // null when none was made or its editing ended without it.
  VRef<VData> CreateMuscleData(std::vector<VData*>& data_list, uint32_t kind);
  // Runs the temporal-parameter operation for the subject or trial; without force only when the
  // preferences ask for automatic temporal parameters.
  void CalcTemporalParameters(bool force, bool refresh);
  // Names of the elements of the first type-B folder (and one Segments folder of the Calculated
  // folder); the data object named `name` when there is one.
  VData* CollectElementNames(uint32_t type_a, uint32_t type_b, const std::string& name,
                             std::vector<std::string>* list);
  void SetAsRootSegment();
  void SetParentSegment();
  // "Import Script": expression values from a ".vxs" file into the Calculated folder of the
  // nearest Subject Data folder at or above this one (the command is offered on the Calculated
  // folder and the folders in it); nothing without one.
  void LoadExternalScript();
  // "Export Script": the expression values of a Calculated folder and its children, one line
  // each. With `out` the lines are appended to it; without, a Calculated folder asks for a file
  // and writes it whole (other folders do nothing).
  void ExportScript(std::string* out = nullptr);

  // Commands of the folder's context menu.
  static constexpr uint32_t kCommandEditDescription = 33178;
  static constexpr uint32_t kCommandTessarkDescription = 33245;
  static constexpr uint32_t kCommandInsertName = 33179;
  static constexpr uint32_t kCommandSendToExcel = 32857;
  static constexpr uint32_t kCommandAddContext = 33115;
  static constexpr uint32_t kCommandDisplayContexts = 33195;
  static constexpr uint32_t kCommandAverageWithinTrial = 33393;
  static constexpr uint32_t kCommandGenerateParams = 33136;
  static constexpr uint32_t kCommandProperties = 33137;
  static constexpr uint32_t kCommandExportScript = 33304;
  static constexpr uint32_t kCommandImportScript = 33305;
  static constexpr uint32_t kCommandSetAsRootSegment = 33330;
  static constexpr uint32_t kCommandSetParentSegment = 33331;
  // On a Skeleton folder: fits the model's sizes and positions to the trial's poses.
  static constexpr uint32_t kCommandScaleKinematicModel = 33333;
  static constexpr uint32_t kCommandApplyToTemplate = 32860;
  static constexpr uint32_t kCommandMarkNode = 33274;
  static constexpr uint32_t kCommandRepositionMarked = 33352;
  static constexpr uint32_t kCommandSwapWithMarked = 33351;
  static constexpr uint32_t kCommandAddVariablesToGraphs = 33140;
  // Menu resources of the script and muscle sub-menus.
  static constexpr uint32_t kMenuScript = 22;
  static constexpr uint32_t kMenuMuscles = 23;

  // --- members
  VInterface* GetFileInterface() const { return file_interface_.get(); }
  void SetFileInterface(std::unique_ptr<VInterface> importer);
  void SetDataSource(VDataSource* source) { data_source_ = source; }
  VDataSource* GetOwnDataSource() const { return data_source_; }
  bool IsPlaceholder() const { return placeholder_ != 0; }
  intptr_t GetPlaceholderMarker() const { return placeholder_; }
  int32_t GetCopyContents() const { return copy_contents_; }
  int32_t GetCopiedContents() const { return copied_contents_; }
  int32_t GetNodeFileFlag() const { return node_file_flag_; }
  void SetNodeFileFlag(int32_t flag) { node_file_flag_ = flag; }
  int32_t GetMarkNumber() const { return mark_number_; }
  void SetMarkNumber(int32_t mark) { mark_number_ = mark; }
  const std::optional<std::string>& GetSavedName() const { return saved_name_; }
  void SetSavedName(std::optional<std::string> name) { saved_name_ = std::move(name); }
  const std::string& GetDatabaseSection() const { return db_section_; }
  const std::string& GetDatabaseAttribute() const { return db_attribute_; }
  void SetDatabaseInfo(std::string section, std::string attribute);
  std::string GetAttribute(const std::string& key) const;
  void SetAttribute(const std::string& key, const std::string& text);
  void RemoveAttribute(const std::string& key) { properties_.erase(key); }
  const std::map<std::string, std::string>& GetProperties() const { return properties_; }
  const std::string& GetInfoSection() const { return info_section_; }
  void SetInfoSection(std::string section) { info_section_ = std::move(section); }
  const std::map<std::string, std::string>& GetInfoAttributes() const { return info_attributes_; }
  void SetInfoAttribute(const std::string& name, const std::string& description);

 protected:
  // See Duplicate.
  VTreeNode(const VTreeNode& source);
  // Whether the copy constructor copies children and data (folder kinds' Duplicate sets it).
  void SetCopyContents(int32_t flag) { copy_contents_ = flag; }
  ~VTreeNode() override;
  // Whether the next copy made of this folder takes its contents; kinds set it around their
  // copy constructor in Duplicate and set it back after.
  void SetCopyContents(bool with_contents) { copy_contents_ = with_contents ? 1 : 0; }

 private:
  void ReleaseDataAt(size_t index);
  // The key "<type text> <number>" of the folder's data object added as the number-th.
  void GiveDataKey(VData& data, size_t number) const;
  bool FillPlaceholders(VTreeNode* source_root, VTreeNode* matched_parent, std::string& log,
                        std::map<uint32_t, int32_t>& counts);
  void MergeContents(VTreeNode* incoming);
  VTreeNode* FindNodeOfTypeIn(uint32_t type);
  // A placeholder's records of its virtual points: the kept ones read, then those of its own
  // data objects, each written as a stream of its own.
  struct KeptPoint {
    std::string class_name;
    std::vector<uint8_t> record;
  };
  std::vector<KeptPoint> KeptPoints(VObjectStreamer& stream) const;
  // The kept points become the folder's last data objects, read from their records; in every
  // folder of the subtree that is no longer a placeholder.
  void MakeKeptPoints();

  std::vector<VRef<VData>> data_;
  int32_t copy_contents_ = 1;
  int32_t copied_contents_ = 0;
  VTreeNode* parent_ = nullptr;
  std::vector<VRef<VTreeNode>> children_;
  size_t cursor_child_ = 0;
  size_t cursor_data_ = 0;
  std::unique_ptr<VInterface> file_interface_;
  VDataSource* data_source_ = nullptr;
  int32_t node_file_flag_ = 0;
  intptr_t placeholder_ = 0;
  std::optional<std::string> saved_name_;
  std::string db_section_;
  std::string db_attribute_;
  int32_t mark_number_ = 0;
  std::map<std::string, std::string> properties_;
  std::string info_section_;
  std::map<std::string, std::string> info_attributes_;
  std::vector<KeptPoint> kept_points_;
};
