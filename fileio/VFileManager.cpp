/*
 * Brings data files into the active report and keeps the subject models of its trials loaded to
 * match. An import finds an importer for the path, loads the file into a new node, may use that
 * node to fill a placeholder, and merges it by name below the report's root; the model files kept
 * for the trial are then loaded again. The menu commands lead into the same steps. The object
 * itself remembers only the file picker's state: the last folder, the filter and the chosen files
 * still waiting their turn.
 */
#include "fileio/VFileManager.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VInterface.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "fileio/VDlgDataDestination.h"
#include "fileio/VImportServices.h"
#include "fileio/VInterfaceFile.h"
#include "fileio/VInterfaceFileVDF.h"
#include "fileio/VInterfaceList.h"
#include "foundation/PathUtilities.h"
#include "foundation/VException.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/files/NameCase.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VKinematicModelFileInfo.h"
#include "subjectmodel/VKinematicModelReader.h"
#include "subjectmodel/VKinematicModelWriter.h"
#include "subjectmodel/VModelFileStamps.h"
#include "subjectmodel/VSubjectModelServices.h"

namespace ids = resources::ids;
namespace et = element_type;

FW_DEFINE_CLASS(VFileManager, plat::fw::CommandTarget);

namespace {

void Warn(const std::string& text) {
  plat::prompt::message_box(text, plat::prompt::kOk, plat::prompt::kIconWarning);
}

// The folders and objects below the folder by their display names from below the top, "/"
// between them.
void ListHeld(const VTreeNode& folder, const std::string& prefix, std::vector<std::string>& names) {
  for (int32_t i = 0; i < folder.GetDataCount(); ++i)
    names.push_back(prefix + folder.GetData(i)->GetDisplayName());
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    const VTreeNode& child = *folder.GetChild(i);
    // A child folder is listed itself before its content, so "Walk" holding "Knee" gives "Walk"
    // and "Walk/Knee", and an empty folder still appears in the list.
    names.push_back(prefix + child.GetDisplayName());
    ListHeld(child, prefix + child.GetDisplayName() + "/", names);
  }
}

// The two kinematic-model preferences, changed while a trial fills a placeholder and put back
// afterwards.
class KinematicModelSwitches {
 public:
  // Only remembers the two values; they change when TurnOn is called, so an instance can guard a
  // path that may not need the change at all.
  KinematicModelSwitches()
      : scale_(VPreferences::Instance().auto_scale_kinematic_models),
        update_(VPreferences::Instance().auto_update_kinematic_models) {}
  // Runs on every way out of the scope, an exception included, so an import that breaks off
  // halfway does not leave the preferences altered.
  ~KinematicModelSwitches() {
    VPreferences::Instance().auto_scale_kinematic_models = scale_;
    VPreferences::Instance().auto_update_kinematic_models = update_;
  }
  KinematicModelSwitches(const KinematicModelSwitches&) = delete;
  KinematicModelSwitches& operator=(const KinematicModelSwitches&) = delete;

  // Call it only while an instance is in scope; otherwise nothing puts the old values back.
  static void TurnOn() {
    VPreferences::Instance().auto_scale_kinematic_models = 1;
    VPreferences::Instance().auto_update_kinematic_models = 1;
  }

 private:
  int32_t scale_;
  int32_t update_;
};

// A folder whose importer read its changed file again, with what the folder held before.
struct SReimported {
  // A VRef and not a bare pointer, because subject models are loaded between collecting the folder
  // and reporting on it.
  VRef<VTreeNode> folder;
  std::vector<std::string> before;
};

// The folders under the root (itself included) whose importer read its changed file again;
// each importer's mark is taken.
void CollectReimportedFolders(VTreeNode& folder, std::vector<SReimported>& found) {
  // A folder without an importer, or with one of another kind, gives null here and is passed over,
  // but its children are still searched.
  auto* importer = dynamic_cast<VInterfaceFile*>(folder.GetFileInterface());
  if (importer && importer->TakeReimported())
    found.push_back({VRef<VTreeNode>(&folder), importer->TakeContentBeforeReimport()});
  for (int32_t i = 0; i < folder.GetChildCount(); ++i)
    CollectReimportedFolders(*folder.GetChild(i), found);
}

// The subject-model files kept for the trials of the folders, loaded again into their subjects.
void ReloadModelsOfTrials(const std::vector<SReimported>& reimported) {
  std::vector<VRef<VTreeNode>> trials;
  for (const SReimported& folder : reimported) {
    std::vector<VTreeNode*> subjects;
    folder.folder->CollectNodesOfType(et::kSubjectData, subjects);
    for (VTreeNode* subject : subjects) {
      VTreeNode* trial = subject->FindAncestorOfType(et::kFile);
      if (!trial) continue;
      // Two subjects of one trial would otherwise put the trial in the list twice, and its model
      // files would be loaded twice.
      const bool listed =
          std::any_of(trials.begin(), trials.end(),
                      [trial](const VRef<VTreeNode>& t) { return t.get() == trial; });
      if (!listed) trials.emplace_back(trial);
    }
  }
  // Loading waits until the search is finished, so that the bare subject pointers above are no
  // longer in use when the models change the tree.
  for (const VRef<VTreeNode>& trial : trials) VFileManager::ReloadSubjectModels(*trial);
}

// Says which of the folders and data objects the folder held before are not there now.
void ReportLostContent(const SReimported& reimported) {
  const std::vector<std::string> now = VInterfaceFile::ContentPaths(*reimported.folder);
  const std::set<std::string> present(now.begin(), now.end());
  constexpr size_t kMostNamesShown = 20;
  std::string lost;
  size_t count = 0;
  for (const std::string& path : reimported.before) {
    if (present.count(path) != 0) continue;
    // Counting goes on after the list is full, which decides the closing dots: 20 lost names are
    // all shown, while 25 give the first 20 and "...".
    if (++count <= kMostNamesShown) lost += path + "\n";
  }
  if (count == 0) return;
  if (count > kMostNamesShown) lost += "...\n";
  plat::prompt::message_box(ids::kReimportLostContent, {reimported.folder->GetDisplayName(), lost},
                            plat::prompt::kOk, plat::prompt::kIconWarning);
}

// Looks at the direct children only, and only at averages that are still placeholders; the others
// keep their present values.
void RecalculatePlaceholderAverages(VTreeNode& folder) {
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    auto* averaged = dynamic_cast<VTreeNodeAveraged*>(folder.GetChild(i));
    if (averaged && averaged->GetElementType() == et::kAveraged && averaged->IsPlaceholder()) {
      averaged->Recalculate(false);
    }
  }
}

// The data bar's selected node when it is a Subject Data node.
VTreeNode* SelectedSubject() {
  auto* node = dynamic_cast<VTreeNode*>(VDataModelServices::Get().GetDataBarSelectedNode());
  return node && node->GetElementType() == et::kSubjectData ? node : nullptr;
}

// Shared by the three subject-model commands. Their handlers look the selection up again when they
// run and do not rely on this state.
void EnableForSubject(plat::fw::CommandState& state) { state.enable(SelectedSubject() != nullptr); }

}  // namespace

// Pairs each command with a rule for when it is available: the model commands need a selected
// subject, importing needs an active report, and saving data needs a tree node selected in the
// data bar. The handlers capture this object, so it must outlive their use.
VFileManager::VFileManager() {
  on_command(kCommandLoadSubjectModel, [this](uint32_t) { OnLoadSubjectModel(); });
  on_update(kCommandLoadSubjectModel, EnableForSubject);
  on_command(kCommandSaveSubjectModel, [this](uint32_t) { OnSaveSubjectModel(); });
  on_update(kCommandSaveSubjectModel, EnableForSubject);
  on_command(kCommandSaveSubjectModelAs, [this](uint32_t) { OnSaveSubjectModelAs(); });
  on_update(kCommandSaveSubjectModelAs, EnableForSubject);
  on_command(kCommandImportFile, [this](uint32_t) { OnImportFile(); });
  on_update(kCommandImportFile, [](plat::fw::CommandState& state) {
    state.enable(VDataModelServices::Get().GetActiveDataSource() != nullptr);
  });
  on_command(kCommandSaveData, [this](uint32_t) { OnSaveData(); });
  on_update(kCommandSaveData, [](plat::fw::CommandState& state) {
    state.enable(dynamic_cast<VTreeNode*>(VDataModelServices::Get().GetDataBarSelectedNode()) !=
                 nullptr);
  });
}

VFileManager::~VFileManager() = default;

void VFileManager::ReadState(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kStateVersion) stream.FailUnknownVersion(version);
  // Only version 2 has a counted list of strings after the version byte. They are read and
  // dropped, because leaving them in the stream would make the next reader start in the middle of
  // them.
  if (version != 2) return;
  int32_t count = 0;
  stream.ReadInt(count);
  std::string dropped;
  for (int32_t i = 0; i < count; ++i) stream.ReadString(dropped);
}

// The picker's folder, filter and waiting files are not part of the saved state.
void VFileManager::WriteState(VObjectStreamer& stream) { stream.WriteByte(kStateVersion); }

// ---------------------------------------------------------------- finding the importer

std::unique_ptr<VInterface> VFileManager::FindInterface(const std::string& path, bool from_node) {
  try {
    VInterfaceList& list = VInterfaceList::Instance();
    const std::string extension = GetFileExtension(path);
    std::unique_ptr<VInterface> found;
    // The list has one cursor shared by its users, and a search that stops at a match leaves it in
    // the middle, so each walk begins with a reset.
    list.ResetCursor();
    while (VInterfaceFile* prototype = list.NextFileInterface()) {
      // The first pass asks only the importers of the file's own extension, ignoring case, so that
      // "RUN.ABC" goes to an importer for ".abc" even when another one earlier in the list would
      // accept it too.
      if (!plat::files::equal_ignoring_case(extension, GetFileExtension(prototype->GetExtension())))
        continue;
      if (prototype->CanRead(path, from_node)) {
        found = prototype->Clone();
        break;
      }
    }
    // The second pass runs when no importer of that extension accepted the file. Now the first
    // importer in the list whose CanRead agrees gets it, which lets a file with an unusual
    // extension be read.
    if (!found) {
      list.ResetCursor();
      while (VInterfaceFile* prototype = list.NextFileInterface()) {
        if (prototype->CanRead(path, from_node)) {
          found = prototype->Clone();
          break;
        }
      }
    }
    // The path is given to the clone, so the prototype in the list is unchanged for the next
    // search.
    if (found) found->SetPath(path);
    return found;
  } catch (const VException& error) {
    // After the report, an error during the search ends like a search without a match: the caller
    // gets null.
    error.Report();
    return nullptr;
  }
}

// Does the work through the operation's own Redo. The result has a meaning only after that, and
// ImportIntoNewNode takes 0 as failure.
int32_t VFileManager::ExecuteOperation(VOperation& operation) {
  operation.Redo();
  return operation.GetResult();
}

// ---------------------------------------------------------------- importing

VRef<VTreeNode> VFileManager::ImportIntoNewNode(std::unique_ptr<VInterface> importer,
                                                const std::string& node_file) {
  if (!importer) return nullptr;
  VRef<VTreeNode> node = importer->CreateRootNode();
  if (!node) return nullptr;
  // The node starts out with the file's name. The display name it has after loading decides which
  // trial of the report it merges into.
  node->SetName(GetFileNamePart(importer->GetPath()));
  node->SetElementType(et::kFile);

  // Kept only to compare identities after the load; the importer variable is empty once the
  // operation has taken it over.
  VInterface* raw = importer.get();
  VOperationDataLoad operation(node.get(), std::move(importer));
  // On failure the local reference is dropped and the caller gets null, so a partly loaded node
  // does not reach the report.
  if (ExecuteOperation(operation) == 0) return nullptr;
  // The importer the folder kept, or the one the operation still holds.
  if (VInterface* kept = node->GetFileInterface(); kept == raw) kept->SetNodeFilePath(node_file);
  // The subject measurements the data-management control keeps for the trial.
  if (!node_file.empty()) node->AssignDatabaseInfo(node_file);
  return node;
}

VRef<VTreeNode> VFileManager::Import(const std::string& path, const std::string& node_file) {
  // A non-empty node file also tells the importers that the file comes from a node, which each may
  // weigh in CanRead.
  std::unique_ptr<VInterface> importer = FindInterface(path, !node_file.empty());
  if (!importer) return nullptr;
  return ImportIntoNewNode(std::move(importer), node_file);
}

// True means only that no exception came through. The node can still be null, when no importer
// took the file or the load gave nothing, so callers test the result first and the node after it.
bool VFileManager::ImportReporting(const std::string& path, const std::string& node_file,
                                   VRef<VTreeNode>& node) {
  try {
    node = Import(path, node_file);
    return true;
  } catch (const VStreamError& error) {
    // A damaged file: the reader's own message says what is wrong with it, and "Last Error"
    // shows it again.
    VImportServices::Get().SetLastMessages(error.GetText());
    Warn(error.GetText());
  } catch (const VException& error) {
    error.Report();
  }
  // Both handlers have already reported the error, so the callers return without a message of
  // their own.
  return false;
}

// Imports one file into the active report and returns the trial that holds it, or null. With match
// set, a placeholder is looked for by its database field; otherwise the person chooses one in a
// dialog. Finding no placeholder is not a failure: the node is then merged like any other.
VTreeNode* VFileManager::ImportFile(const std::string& path, const std::string& node_file,
                                    bool match) {
  VDataSource* report = VDataModelServices::Get().GetActiveDataSource();
  if (!report || !report->GetRoot()) {
    plat::prompt::message_box(ids::kImportNoActiveReport, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return nullptr;
  }
  VTreeNode& root = *report->GetRoot();

  VRef<VTreeNode> node;
  if (!ImportReporting(path, node_file, node)) return nullptr;
  if (!node) {
    Warn(plat::res::load_string(ids::kImportIncompatibleFile) + "\n\n" + path);
    return nullptr;
  }

  // An importer that found the node its place (a marker set below the selected subject) leaves
  // nothing to merge.
  if (node->GetParent()) {
    report->UpdateDataBar(nullptr, true);
    VImportServices::Get().UpdateTextFields();
    return node.get();
  }

  KinematicModelSwitches switches;
  VTreeNode* destination = nullptr;
  const uint32_t type = node->GetElementType();
  // Only a trial or an average can fill a placeholder; a node of another type goes straight to the
  // merge.
  if (root.IsPlaceholder(true) &&
      (type == et::kFile || type == et::kAveraged || type == et::kAveragedNoStdev)) {
    bool placed_by_person = false;
    destination = ChooseDestination(root, node_file, match, placed_by_person);
    // Only a placeholder picked in the dialog turns the scaling and updating of models on. One
    // found by matching is filled under the person's own preferences.
    if (placed_by_person) KinematicModelSwitches::TurnOn();
  }
  if (destination) {
    FillPlaceholder(*destination, *node);
    // Averages directly below the destination are recalculated whether or not they are
    // placeholders; the call after the loop adds those below the root that still are.
    for (int32_t i = 0; i < destination->GetChildCount(); ++i) {
      auto* averaged = dynamic_cast<VTreeNodeAveraged*>(destination->GetChild(i));
      if (averaged && averaged->GetElementType() == et::kAveraged) averaged->Recalculate(false);
    }
    RecalculatePlaceholderAverages(root);
  }

  // Copied after the filling and before the merge, so that the trial found afterwards can be given
  // both again whatever the merge did to the node.
  const std::string name = node->GetDisplayName();
  const std::string description = node->GetDescriptionText();
  // The trial of the name that the report holds already, which the file merges into.
  VTreeNode* held = root.FindNode(name, true);
  // Listed before the merge, because afterwards the earlier content can no longer be told from the
  // new.
  const std::vector<std::string> held_before =
      held != nullptr && held != node.get() ? HeldNames(*held) : std::vector<std::string>();
  root.MergeNode(node.get(), false);
  // The content may have gone into a trial that was there before, so the result is looked up by
  // name and not assumed to be the imported node.
  VTreeNode* found = root.FindNode(name, true);
  if (found) {
    found->SetName(name);
    found->SetDescriptionText(description);
  }
  // The same file read again into its trial: the trial holds what the file holds now, so the
  // file's time read goes with it, and the next open does not offer to read the file again.
  if (found != nullptr && found != node.get()) {
    auto* kept = dynamic_cast<VInterfaceFile*>(found->GetFileInterface());
    auto* read = dynamic_cast<VInterfaceFile*>(node->GetFileInterface());
    // The time is carried over only between importers of the same path: a file of the same name
    // from another folder says nothing about the file the trial was read from.
    if (kept != nullptr && read != nullptr && kept->GetPath() == read->GetPath())
      kept->SetFileStamp(read->GetFileStamp());
    // What the trial held gave way to the file's data: the report's log says so.
    if (found == held)
      VImportServices::Get().SetLastMessages(MergedAgainLog(*found, path, held_before));
  }
  report->UpdateDataBar(nullptr, true);
  // The models are loaded onto the merged data first and the text fields refreshed last, so that
  // the fields are updated after both.
  if (found) ReloadSubjectModels(*found);
  VImportServices::Get().UpdateTextFields();
  return found;
}

std::vector<std::string> VFileManager::HeldNames(const VTreeNode& trial) {
  std::vector<std::string> names;
  ListHeld(trial, std::string(), names);
  // MergedAgainLog gives two of these lists to std::set_difference, which requires both to be
  // sorted in the same order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string VFileManager::MergedAgainLog(const VTreeNode& trial, const std::string& path,
                                         const std::vector<std::string>& before) {
  std::string log = LoadMessageText(ids::kImportMergedAgain, {trial.GetDisplayName(), path});
  std::vector<std::string> after = HeldNames(trial);
  std::vector<std::string> back;
  // Leaves what the trial holds now and did not hold before. Repeated names are counted: "Knee"
  // once before and twice now leaves one "Knee".
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(back));
  if (back.empty()) return log;
  std::string list;
  for (const std::string& name : back) list += "\n" + name;
  return log + "\n" + LoadMessageText(ids::kImportMergedCameBack, {list});
}

// Returns the placeholder to fill, or null when the dialog was cancelled, nothing was chosen or
// nothing fits. The flag is written only after a choice in the dialog, so the caller must start it
// at false.
VTreeNode* VFileManager::ChooseDestination(VTreeNode& root, const std::string& node_file,
                                           bool match, bool& placed_by_person) {
  if (match) return MatchPlaceholder(root, node_file);
  VDlgDataDestination dialog(root);
  if (dialog.DoModal() != plat::prompt::kDialogOk || dialog.GetChosen().empty()) return nullptr;
  VTreeNode* destination = root.FindNode(dialog.GetChosen(), true);
  placed_by_person = destination != nullptr;
  return destination;
}

// Takes the first fitting placeholder directly below the root, so the order of the children
// decides between several. Without a node file, or when its description, section or field is
// empty, a placeholder fits unasked. Otherwise the database value read for the node file must
// equal the description exactly, so "left" does not fit "Left".
VTreeNode* VFileManager::MatchPlaceholder(VTreeNode& root, const std::string& node_file) {
  std::string messages;
  bool asked = false;
  for (int32_t i = 0; i < root.GetChildCount(); ++i) {
    VTreeNode* child = root.GetChild(i);
    if (!child->IsPlaceholder()) continue;
    const std::string& description = child->GetDescriptionText();
    const std::string& section = child->GetDatabaseSection();
    const std::string& field = child->GetDatabaseAttribute();
    if (node_file.empty() || description.empty() || section.empty() || field.empty()) return child;
    IDataManagementControl* control = IDataManagementControl::Get();
    // With no control to ask, this placeholder is passed over, but a later one that needs no
    // question can still be taken.
    if (!control) continue;
    // Keeps apart "compared and did not fit" from "nothing to compare"; only the first is worth a
    // message at the end.
    asked = true;
    const std::optional<std::string> answer =
        control->GetDiscreteDataFromPath(node_file, section, field);
    if (answer && *answer == description) return child;
    // Mismatches are gathered and not shown at once, since a later placeholder may still fit, and
    // then the person sees none of them.
    messages += LoadMessageText(ids::kImportFieldMismatch,
                                {field, answer ? *answer : std::string("<empty>"), description});
  }
  if (asked) {
    messages += plat::res::load_string(ids::kImportPlaceholderMatchFailed);
    plat::prompt::message_box(messages);
  }
  return nullptr;
}

// Shows the log when the filling failed, or else the points that found no markers, if there are
// some. The outcome is not handed back, so both callers go on to the merge either way.
void VFileManager::FillPlaceholder(VTreeNode& destination, VTreeNode& imported) {
  std::string log;
  std::string points_without_markers;
  if (!destination.ApplyToTemplate(&imported, log, &points_without_markers)) {
    Warn(log);
  } else if (!points_without_markers.empty()) {
    Warn(points_without_markers);
  }
}

// Does the work of ImportFile for a placeholder and a report named by the caller, so nothing is
// matched or asked. True means that the file was read and given its place; trouble in filling the
// placeholder is shown to the person but does not change the result.
bool VFileManager::ImportIntoPlaceholder(const std::string& path, const std::string& node_file,
                                         VTreeNode* placeholder, VDataSource* report) {
  if (!report || !placeholder || !report->GetRoot()) {
    plat::prompt::message_box(ids::kImportNoActiveReport, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return false;
  }
  VTreeNode& root = *report->GetRoot();
  VRef<VTreeNode> node;
  if (!ImportReporting(path, node_file, node)) return false;
  if (!node) {
    // Said as Import File says it: a placeholder left waiting without a word looks filled.
    Warn(plat::res::load_string(ids::kImportIncompatibleFile) + "\n\n" + path);
    return false;
  }

  // An importer that found the node its place (a marker set below the selected subject) leaves
  // nothing to merge.
  if (node->GetParent()) {
    report->UpdateDataBar(nullptr, true);
    VImportServices::Get().UpdateTextFields();
    return node.get();
  }

  KinematicModelSwitches switches;
  // Stays in force through the filling, the merge and the model reload below; the old values
  // return when the function ends.
  KinematicModelSwitches::TurnOn();
  // Keeps the placeholder alive through the filling, since its name and description are read after
  // it.
  VRef<VTreeNode> keep_placeholder(placeholder);
  FillPlaceholder(*placeholder, *node);
  RecalculatePlaceholderAverages(root);

  // The trial is looked up under the placeholder's name here, where ImportFile uses the name of
  // the imported node. It is read after the filling, so a name changed by that step is the one
  // used.
  const std::string name = placeholder->GetDisplayName();
  const std::string description = placeholder->GetDescriptionText();
  root.MergeNode(node.get(), false);
  VTreeNode* found = root.FindNode(name, true);
  if (found) {
    found->SetName(name);
    found->SetDescriptionText(description);
    ReloadSubjectModels(*found);
  }
  return true;
}

// With id 0, or without a data-management control, the node file stays empty and the file is
// handled like one picked by hand.
VTreeNode* VFileManager::ImportTessarkNode(const std::string& path, int32_t node_id, bool match) {
  std::string node_file;
  IDataManagementControl* control = IDataManagementControl::Get();
  if (control && node_id != 0) node_file = control->GetTNFNodePath(node_id);
  return ImportFile(path, node_file, match);
}

// An empty node file, from id 0 or a missing control, means here too that no subject measurements
// are assigned to the trial.
bool VFileManager::ImportTessarkNodeIntoPlaceholder(const std::string& path, int32_t node_id,
                                                    VTreeNode* placeholder, VDataSource* report) {
  std::string node_file;
  IDataManagementControl* control = IDataManagementControl::Get();
  if (control && node_id != 0) node_file = control->GetTNFNodePath(node_id);
  return ImportIntoPlaceholder(path, node_file, placeholder, report);
}

// ---------------------------------------------------------------- the commands

std::string VFileManager::BuildImportFilter() {
  std::string filter;
  VInterfaceList& list = VInterfaceList::Instance();
  list.ResetCursor();
  // Two importers of one kind of file (a movie picked by a person, a trial's movies from its
  // node) are one choice to a person.
  std::vector<std::string> listed;
  while (VInterfaceFile* prototype = list.NextFileInterface()) {
    // The text and the pattern each end in a bar: "Movies" with ".abc" gives "Movies|*.abc|". The
    // extra bar added on return closes the whole list.
    const std::string entry = prototype->GetFilterText() + "|*" + prototype->GetExtension() + "|";
    if (std::find(listed.begin(), listed.end(), entry) != listed.end()) continue;
    // Entries stay in the order of the importer list, on which the remembered filter index
    // depends.
    listed.push_back(entry);
    filter += entry;
  }
  return filter + "|";
}

std::string VFileManager::BrowseForImportFile(const std::string& title, bool multiple,
                                              const std::string& initial_path) {
  // Files still waiting from an earlier choice are dropped even if this dialog is then cancelled.
  pending_files_.clear();
  // The preference is only the starting point; once a file has been picked, its folder is offered
  // the next time.
  if (import_folder_.empty()) import_folder_ = VPreferences::Instance().import_data_directory;

  plat::prompt::FileRequest request;
  request.title = title;
  request.filter = BuildImportFilter();
  request.filter_index = filter_index_;
  request.initial_folder = import_folder_;
  request.initial_name = initial_path;
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  if (multiple) request.flags |= plat::prompt::kFileAllowMultiSelect;

  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.paths.empty()) return {};
  const std::string& first = answer.paths.front();
  // Either kind of slash is accepted, so "C:\data\run.abc" gives "C:\data". A path without a slash
  // leaves the remembered folder as it is.
  const size_t slash = first.find_last_of("\\/");
  if (slash != std::string::npos) import_folder_ = first.substr(0, slash);
  // An index of 0 is not taken over, so the filter used before stays selected.
  if (answer.filter_index != 0) filter_index_ = answer.filter_index;
  // The first file goes to the caller and the others wait for NextImportFile: three chosen files
  // leave two here. The test for an empty answer above makes the step past the first one valid.
  if (multiple) pending_files_.assign(answer.paths.begin() + 1, answer.paths.end());
  return first;
}

std::string VFileManager::NextImportFile() {
  if (pending_files_.empty()) return {};
  // The text is moved out before its entry is erased. An empty return, as above, is what ends the
  // loop in ImportFiles.
  std::string next = std::move(pending_files_.front());
  pending_files_.erase(pending_files_.begin());
  return next;
}

// A given path is offered as the initial name and allows one file to be chosen; without a path,
// several may be picked at once.
void VFileManager::ImportFiles(const std::string& path) {
  const std::string title = plat::res::load_string(ids::kImportFileTitle);
  std::string chosen = BrowseForImportFile(title, path.empty(), path);
  while (!chosen.empty()) {
    // The result is not looked at, so a file that cannot be imported does not stop the ones after
    // it.
    ImportFile(chosen, {}, false);
    chosen = NextImportFile();
  }
}

void VFileManager::OnImportFile() { ImportFiles({}); }

void VFileManager::OnSaveData() {
  auto* folder = dynamic_cast<VTreeNode*>(VDataModelServices::Get().GetDataBarSelectedNode());
  if (!folder) return;
  VInterfaceFileVDF writer;
  const std::string extension = writer.GetExtension();

  std::string name = folder->GetDisplayName();
  const size_t dot = name.find('.');
  // Cuts at the first dot, so "walk.01.abc" proposes "walk". A name that begins with a dot is left
  // whole, as the cut would leave nothing.
  if (dot != std::string::npos && dot > 0) name.resize(dot);

  plat::prompt::FileRequest request;
  request.save = true;
  request.filter = writer.GetFilterText() + "|*" + extension + "||";
  request.default_extension = extension;
  request.initial_name = name;
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return;

  // The file holds the node under its new name; a failed write leaves the node as it was (and
  // the file that was there before).
  const std::string old_name = folder->GetName(false);
  folder->SetName(GetFileNamePart(answer.path()));
  writer.SetPath(answer.path());
  if (writer.Write(*folder)) {
    // The new name is the report's to keep: closing without saving would drop it unasked.
    if (folder->GetName(false) != old_name) {
      // The data bar names the folder as it is named now.
      if (VDataSource* source = folder->GetDataSource()) {
        source->SetModified(1);
        source->UpdateDataBar(folder, true);
      }
      // A trial is one trial under one name: the averages made of it name it as it is named now.
      VTreeNode* parent = folder->GetParent();
      // A parent with no parent of its own is the root, so only a folder directly below the root
      // counts as a trial here, and the averages to rename are its siblings.
      if (parent != nullptr && parent->GetParent() == nullptr) {
        for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
          if (auto* averaged = dynamic_cast<VTreeNodeAveraged*>(parent->GetChild(i)))
            averaged->RenameSourceTrial(old_name, folder->GetName(false));
        }
      }
    }
    return;
  }
  folder->SetName(old_name);
  plat::prompt::message_box(ids::kSaveDataFailed, {answer.path()}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
}

// ---------------------------------------------------------------- subject models

int32_t VFileManager::SubjectIndex(VTreeNode& subject) {
  VTreeNode* trial = subject.FindAncestorOfType(et::kFile);
  if (!trial) return 0;
  std::vector<VTreeNode*> subjects;
  // The index is the subject's place in this order. ReloadSubjectModels collects the subjects in
  // the same way, so a file kept under 1 goes back to the second subject.
  trial->CollectNodesOfType(et::kSubjectData, subjects);
  for (size_t i = 0; i < subjects.size(); ++i) {
    if (subjects[i] == &subject) return static_cast<int32_t>(i);
  }
  // A subject outside a trial also gets 0, the number of the first subject, so callers check that
  // there is a trial before they use the index.
  return 0;
}

// The path works both ways: it may come in empty and holds the file that was used on return, which
// callers then keep for the trial. True requires more than a file that was read: afterwards the
// subject must have a skeleton with at least one data object.
bool VFileManager::LoadSubjectModel(VTreeNode* node, std::string& path, bool update) {
  VKinematicModelReader reader;
  const VKinematicModelFileInfo header(VKinematicModelFileInfo::kVersion15, true);
  if (!FindKinematicModelFile(reader, path, header, true)) return false;
  VTreeNode* subject = node ? node->FindSubjectNode(true) : nullptr;
  if (!subject) return false;
  // The subject is used again after the load, which changes the nodes below it.
  VRef<VTreeNode> keep(subject);
  if (!reader.Load(path, subject, update)) return false;

  bool loaded = false;
  if (VTreeNode* skeleton = subject->FindNodeOfType(et::kSkeleton);
      skeleton && skeleton->GetDataCount() > 0) {
    loaded = true;
    skeleton->GetData(0)->Update(VDataCharacter::kCodeModelEdited, nullptr);
  }
  if (VTreeNode* muscle_set = subject->FindNodeOfType(et::kMuscleSet)) {
    // The references are resolved before the update goes out, so that whatever responds to it
    // finds them in place. This also runs when there is no skeleton, although the result is then
    // false.
    muscle_set->ResolveReferences();
    muscle_set->Update(VDataCharacter::kCodeModelEdited, nullptr);
  }
  return loaded;
}

void VFileManager::ReloadSubjectModels(VTreeNode& trial) {
  VImportServices& services = VImportServices::Get();
  std::string path;
  // One number counts both the kept files and the subjects. The loop ends when the service has no
  // file for the number; an empty path only marks a subject without a file and does not end it.
  for (int32_t n = 0; services.GetSubjectModelFile(trial, n, path); ++n) {
    if (path.empty()) continue;
    // Collected again in each round, because the load before it may have changed the nodes of the
    // trial.
    std::vector<VTreeNode*> subjects;
    trial.CollectNodesOfType(et::kSubjectData, subjects);
    // There can be more kept files than subjects, for example three files after the trial has
    // shrunk to two; the third is then passed over.
    VTreeNode* subject = static_cast<size_t>(n) < subjects.size() ? subjects[n] : nullptr;
    // The path is stored again because the search for the file may have changed it. After a failed
    // load the earlier entry stays.
    if (subject && LoadSubjectModel(subject, path, true))
      services.SetSubjectModelFile(trial, n, path);
  }
}

// Returns whether a folder's file had been read again. The marks are taken on the way, so a second
// call finds nothing until another file is read again.
bool VFileManager::ReloadSubjectModelsOfReimportedTrials(VTreeNode& root) {
  std::vector<SReimported> reimported;
  CollectReimportedFolders(root, reimported);
  if (reimported.empty()) return false;
  // The viewer reads no subject-model files.
  if (!VDataModelServices::Get().IsViewer()) ReloadModelsOfTrials(reimported);
  // Comes after the models, since what is lost is worked out from the tree as it is now: content
  // that a model file brought back is not named as lost.
  for (const SReimported& folder : reimported) ReportLostContent(folder);
  return true;
}

void VFileManager::OnLoadSubjectModel() {
  VDataSource* report = VDataModelServices::Get().GetActiveDataSource();
  VTreeNode* subject = SelectedSubject();
  if (!report || !subject) return;
  VRef<VTreeNode> keep(subject);
  // Left empty, so that the file is settled inside LoadSubjectModel, which hands back the path to
  // keep for the trial.
  std::string path;
  const bool loaded = LoadSubjectModel(subject, path, false);
  // Also after a failed load: its folders were put back as new nodes.
  report->UpdateDataBar(subject, true);
  if (!loaded) return;
  if (VTreeNode* trial = subject->FindAncestorOfType(et::kFile))
    VImportServices::Get().SetSubjectModelFile(*trial, SubjectIndex(*subject), path);
  VSubjectModelServices::Get().NotifyActiveTimeChanged();
}

// Writes to the file kept for the subject. Without a trial, a kept file or a path there is nothing
// to write to, and the command goes on as Save As.
void VFileManager::OnSaveSubjectModel() {
  VTreeNode* selected = SelectedSubject();
  if (!VDataModelServices::Get().GetActiveDataSource() || !selected) return;
  VTreeNode* subject = selected->FindSubjectNode(true);
  VTreeNode* trial = subject ? subject->FindAncestorOfType(et::kFile) : nullptr;
  std::string path;
  if (!trial || !VImportServices::Get().GetSubjectModelFile(*trial, SubjectIndex(*subject), path) ||
      path.empty()) {
    OnSaveSubjectModelAs();
    return;
  }
  // Another report or program may have written the file since this subject's model was read
  // from it or saved to it: that work is not written over without a word.
  if (!model_file_stamps::MayReplace(*subject, path)) return;
  // The kept file stays the kind its name says: a model file is not rewritten as a template.
  VKinematicModelWriter writer;
  writer.Save(path, subject,
              VKinematicModelFileInfo(VKinematicModelFileInfo::kVersion15,
                                      VKinematicModelFileInfo::HasTemplateExtension(path)));
}

void VFileManager::OnSaveSubjectModelAs() {
  VTreeNode* selected = SelectedSubject();
  if (!VDataModelServices::Get().GetActiveDataSource() || !selected) return;
  VTreeNode* subject = selected->FindSubjectNode(true);
  if (!subject) return;
  plat::prompt::FileRequest request;
  request.save = true;
  request.default_extension = "qst";
  request.filter = KinematicModelFileFilter();
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return;
  // The name and the filter picked in the dialog decide together whether a template is written,
  // while a plain Save goes by the extension of the kept file alone.
  const bool is_template =
      VKinematicModelFileInfo::IsTemplateToSave(answer.path(), answer.filter_index);
  VKinematicModelWriter writer;
  // Only a file that was really written becomes the subject's kept file; after a cancelled or
  // failed save the earlier one stays.
  if (!writer.Save(answer.path(), subject,
                   VKinematicModelFileInfo(VKinematicModelFileInfo::kVersion15, is_template))) {
    return;
  }
  // The subject's model is now that file: a later Save writes there, not over the file it was
  // loaded from (often a shared template the person never chose to change).
  if (VTreeNode* trial = subject->FindAncestorOfType(et::kFile))
    VImportServices::Get().SetSubjectModelFile(*trial, SubjectIndex(*subject), answer.path());
}
