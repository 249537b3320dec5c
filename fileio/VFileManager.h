#pragma once
// The command target of the File menu's trial import and external-data commands, and the one
// import routine every caller uses (the Import File command, the data bar, the data-management
// control's trial opening and marked-node import, automatic report creation). The routine picks
// an importer from the importer list, imports the file into a new trial folder and places that
// folder in the active report: merged at the end of its tree, or copied into a template
// placeholder when the report has placeholders. The authoring application offers it every
// command before its own maps.
//
// Its block of the application settings record: a version byte (3 when written; 1 to 3 read). A
// version-2 block carries a 32-bit count and that many strings, which are read and dropped.
//
// The active report is the data model's (VDataModelServices::GetActiveDataSource); the progress
// bar, the text fields and the subject models are the shell's (VImportServices); the
// data-management control is IDataManagementControl.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VRef.h"
#include "platform/fw/CommandTarget.h"

class VDataSource;
class VInterface;
class VObjectStreamer;
class VOperation;
class VTreeNode;

class VFileManager : public plat::fw::CommandTarget {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint8_t kStateVersion = 3;
  static constexpr uint32_t kCommandImportFile = 32782;
  static constexpr uint32_t kCommandSaveData = 33005;
  static constexpr uint32_t kCommandLoadSubjectModel = 33863;
  static constexpr uint32_t kCommandSaveSubjectModel = 33864;
  static constexpr uint32_t kCommandSaveSubjectModelAs = 33360;

  VFileManager();
  ~VFileManager() override;

  // Throws the stream's "Unknown version number %d found!" for any version but 1 to 3.
  void ReadState(VObjectStreamer& stream);
  void WriteState(VObjectStreamer& stream);

  // The importer for a file, its path set; null when none accepts it. First the importers whose
  // extension is the file's (ignoring case), in registry order, then any importer; an error
  // raised on the way is shown and yields none.
  static std::unique_ptr<VInterface> FindInterface(const std::string& path, bool from_node);

  // Runs the operation once (not undoable) and answers its result.
  virtual int32_t ExecuteOperation(VOperation& operation);

  // A new trial folder (element type 1, named by the file name) filled by the importer; null
  // when the import fails. The importer goes to the folder when the kind keeps it, else it is
  // deleted.
  VRef<VTreeNode> ImportIntoNewNode(std::unique_ptr<VInterface> importer,
                                    const std::string& node_file);
  // FindInterface and ImportIntoNewNode; the folder is not placed anywhere yet.
  VRef<VTreeNode> Import(const std::string& path, const std::string& node_file);
  // Import; false when it failed and the person has been shown why.
  bool ImportReporting(const std::string& path, const std::string& node_file,
                       VRef<VTreeNode>& node);
  // Imports the file into the active report; the folder placed there, or null (the person is
  // told why). With `match` the destination placeholder is found through the data-management
  // control instead of asking.
  VTreeNode* ImportFile(const std::string& path, const std::string& node_file, bool match);
  // A trial merged with its file again (imported into the trial of its name that the report
  // held): what the report's log says of it, with what the file brought back that the trial no
  // longer held (a removed event among them). `before` is what the trial held, as HeldNames
  // gives it, before the merge.
  static std::vector<std::string> HeldNames(const VTreeNode& trial);
  static std::string MergedAgainLog(const VTreeNode& trial, const std::string& path,
                                    const std::vector<std::string>& before);
  // Imports the file into the given placeholder of the report; true on success.
  bool ImportIntoPlaceholder(const std::string& path, const std::string& node_file,
                             VTreeNode* placeholder, VDataSource* report);
  // The node file of a data-management node (id 0: none), then ImportFile.
  VTreeNode* ImportTessarkNode(const std::string& path, int32_t node_id, bool match);
  bool ImportTessarkNodeIntoPlaceholder(const std::string& path, int32_t node_id,
                                        VTreeNode* placeholder, VDataSource* report);

  // The Import File command's body: with a path a single-file dialog starting at it, else a
  // multiple-selection dialog; every chosen file is imported in turn.
  void ImportFiles(const std::string& path);
  // The open-file dialog of the importers' filters; the (first) chosen path, or empty.
  std::string BrowseForImportFile(const std::string& title, bool multiple,
                                  const std::string& initial_path);
  // The next path of a multiple selection; empty when there are no more.
  std::string NextImportFile();

  void OnImportFile();
  // Writes the data bar's selected folder to an external data file the person chooses.
  void OnSaveData();

  // --- subject models (the three commands are enabled while the data bar's selected node is a
  // Subject Data node)
  // Loads a subject model file (asked for when the path is empty or names no file) into the
  // node's subject; `path` becomes the file the load used. True when a skeleton was loaded.
  // `update` chooses the update question instead of the replace question.
  static bool LoadSubjectModel(VTreeNode* node, std::string& path, bool update);
  // The files the active report keeps for the trial's subjects, loaded again into them (after an
  // import placed the trial).
  static void ReloadSubjectModels(VTreeNode& trial);
  // ReloadSubjectModels for each trial under the root whose file the person had read again
  // (VInterfaceFile::CheckFileTime), once its report's list of subject-model files is known: the
  // new import made the trial's subjects anew, without the models loaded into them (the viewer
  // loads none). Then the person is told what each such folder held before and holds no more.
  // True when a folder was read again: the report then differs from its files.
  static bool ReloadSubjectModelsOfReimportedTrials(VTreeNode& root);
  // The subject's position among the Subject Data nodes of its trial (0 without a trial).
  static int32_t SubjectIndex(VTreeNode& subject);
  void OnLoadSubjectModel();
  void OnSaveSubjectModel();
  void OnSaveSubjectModelAs();

  // The filter of the import dialog: each file importer's filter text, "|", "*" and its
  // extension, "|"; then a final "|".
  static std::string BuildImportFilter();

  const std::string& GetImportFolder() const { return import_folder_; }
  uint32_t GetFilterIndex() const { return filter_index_; }

 private:
  // The report's placeholder that the imported folder fills: asked (dialog 207) or matched
  // through the data-management control; null to add the folder at the end.
  VTreeNode* ChooseDestination(VTreeNode& root, const std::string& node_file, bool match,
                               bool& placed_by_person);
  VTreeNode* MatchPlaceholder(VTreeNode& root, const std::string& node_file);
  // Copies the imported folder into the placeholders below the destination.
  static void FillPlaceholder(VTreeNode& destination, VTreeNode& imported);

  std::string import_folder_;
  // The paths of a multiple selection not yet handed out.
  std::vector<std::string> pending_files_;
  uint32_t filter_index_ = 1;
};
