// The folder operations behind users' commands: the context menu, templates, merging imported
// trials, marking and swapping trials, the data-management look-ups, muscle objects, temporal
// parameters, element names and segment re-parenting. Scripts are in VTreeNodeScript.cpp.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/ITreeCommandHost.h"
#include "datamodel/TreeNodeNames.h"
#include "datamodel/VData.h"
#include "datamodel/VDataClassFactory.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VInterface.h"
#include "datamodel/VOperationDataCalcTempParams.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VException.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/files/FolderListing.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/SRange.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

namespace ids = resources::ids;
namespace et = element_type;

using tree_names::EqualsIgnoringCase;

// A value computed at each frame from markers of its trial (a virtual point made in the 3-D pane,
// or an expression value such as a virtual marker added from the data bar): a template keeps it in
// its placeholder, and it computes on the trial that fills it.
bool IsVirtualPoint(const VData& data) {
  const std::string name = data.GetClassName();
  return name == "VDataPercentMarker" || name == "VDataDualPercentMarker" ||
         name == "VDataExpressionValue";
}

// One line of a template's log: the formatted text and CR LF.
// While a template is filled: what the virtual points made again on the filling trial said when
// they could not find their markers, one paragraph a point. User-interface thread only.
std::string* g_points_without_markers = nullptr;

void AppendLog(std::string& log, uint32_t id, std::initializer_list<plat::res::FormatArg> args) {
  log += plat::res::format_string(id, args);
  log += "\r\n";
}

bool LastIsSeparator(const plat::menu::Menu& menu) {
  if (menu.empty()) return false;
  const plat::menu::MenuItem* last = menu.item_at(menu.count() - 1);
  return last && last->is_separator();
}

// A separator between groups: never two in a row, never the first item.
void AppendSeparator(plat::menu::Menu& menu) {
  if (!menu.empty() && !LastIsSeparator(menu)) menu.append(plat::menu::kSeparator);
}

void AppendCommand(plat::menu::Menu& menu, uint32_t command, uint32_t flags = 0) {
  menu.append(plat::menu::kString | flags, command, plat::res::load_string(command));
}

// The first pop-up of a menu resource, appended as a pop-up of the menu; nothing when the
// resource module has no such menu.
void AppendResourcePopup(plat::menu::Menu& menu, uint32_t menu_id) {
  std::unique_ptr<plat::menu::Menu> loaded = plat::menu::Menu::load(menu_id);
  if (!loaded || loaded->empty()) return;
  plat::menu::Menu* popup = loaded->sub_menu(0);
  if (!popup) return;
  const std::string text = loaded->text(0, plat::menu::kByPosition).value_or(std::string());
  menu.append_popup(plat::menu::kString, popup->clone(), text);
}

bool IsInOrUnder(const VTreeNode& folder, uint32_t type) {
  if (folder.GetElementType() == type) return true;
  const VTreeNode* parent = folder.GetParent();
  return parent && parent->GetElementType() == type;
}

// The nearest folder of the type walking up from (and including) the folder, by its own type
// alone (averaged folders are not trials here).
VTreeNode* NearestOfType(VTreeNode* folder, uint32_t type) {
  for (VTreeNode* node = folder; node; node = node->GetParent()) {
    if (node->GetElementType() == type) return node;
  }
  return nullptr;
}

// Every Segment folder of the subtree, the folder itself included.
void CollectSegments(VTreeNode* folder, std::vector<VTreeNode*>& list) {
  if (folder->GetElementType() == et::kSegment) list.push_back(folder);
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) CollectSegments(folder->GetChild(i), list);
}

}  // namespace

// ---------------------------------------------------------------- context menu

void VTreeNode::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  const uint32_t type = GetElementType();
  const bool viewer = VDataModelServices::Get().IsViewer();

  if (!viewer) {
    if (et::IsTrial(type)) {
      AppendSeparator(menu);
      AppendCommand(menu, kCommandEditDescription);
      if (!FindNodeFile().empty()) AppendCommand(menu, kCommandTessarkDescription);
      AppendCommand(menu, kCommandInsertName);
      AppendSeparator(menu);
      AppendCommand(menu, kCommandSendToExcel);
    }
    if ((type == et::kFile || type == et::kEvents) && !menu.find(kCommandAddContext)) {
      AppendSeparator(menu);
      AppendCommand(menu, kCommandAddContext);
      const bool has_context = FindNodeOfType(et::kContext) != nullptr;
      AppendCommand(menu, kCommandDisplayContexts, has_context ? 0u : kGrayed);
      if (has_context) menu.set_default(kCommandDisplayContexts);
      AppendCommand(menu, kCommandAverageWithinTrial);
    }
    if (type == et::kAnalysis) {
      AppendSeparator(menu);
      AppendCommand(menu, kCommandGenerateParams);
      AppendCommand(menu, kCommandProperties);
    }
    if (IsInOrUnder(*this, et::kCalculated)) {
      AppendResourcePopup(menu, kMenuScript);
      AppendSeparator(menu);
      AppendCommand(menu, kCommandExportScript);
      AppendSeparator(menu);
      AppendCommand(menu, kCommandImportScript);
    } else if (type == et::kSubjectData) {
      // A subject's calculated data starts here: the first value made through the "Add" pop-up
      // makes the subject's Calculated folder.
      AppendSeparator(menu);
      AppendResourcePopup(menu, kMenuScript);
    }
    if (IsInOrUnder(*this, et::kMuscleSet)) AppendResourcePopup(menu, kMenuMuscles);
    // A Segment folder puts its own items in (VTreeNodeSegment); a plain folder of the type gets
    // them here.
    if ((type == et::kSegment && !IsSegmentNode()) || type == et::kSkeleton) {
      AppendSeparator(menu);
      if (type == et::kSegment) {
        AppendCommand(menu, kCommandSetAsRootSegment);
        AppendCommand(menu, kCommandSetParentSegment);
      } else {
        AppendCommand(menu, kCommandScaleKinematicModel);
      }
    }
  }

  if (VDataSource* active = VDataModelServices::Get().GetActiveDataSource()) {
    VTreeNode* report_root = active->GetRoot();
    if (report_root && report_root != GetRoot() && report_root->IsPlaceholder(true)) {
      AppendSeparator(menu);
      AppendCommand(menu, kCommandApplyToTemplate);
    }
  }

  if (type == et::kFile) {
    AppendSeparator(menu);
    AppendCommand(menu, kCommandMarkNode, mark_number_ != 0 ? kChecked : 0u);
    VDataSource* source = GetDataSource();
    if (source && source->GetMarkedTrialCount() == 1) {
      auto* marked = dynamic_cast<VTreeNode*>(source->FindData(source->GetMarkedTrialPath(0)));
      if (marked && marked->GetElementType() == et::kFile) {
        AppendCommand(menu, kCommandRepositionMarked);
        AppendCommand(menu, kCommandSwapWithMarked);
      }
    }
  }

  // The trial's result folders and its analogue channels.
  if (et::IsTrial(type) || type == et::kMoments || type == et::kAngles || type == et::kForces ||
      type == et::kPowers || type == et::kScalars || type == et::kAnalogueData) {
    AppendSeparator(menu);
    const bool graph = ITreeCommandHost::Get().ActiveReportHasGraph();
    menu.append(kString | (graph ? 0u : kGrayed), kCommandAddVariablesToGraphs,
                plat::res::format_string(kCommandAddVariablesToGraphs, {GetDisplayName()}));
  }
}

// ---------------------------------------------------------------- templates

void VTreeNode::SetPlaceholder(intptr_t marker, bool recursive) {
  if (GetElementType() == et::kMuscleSet) return;
  placeholder_ = marker;
  if (marker != 0 || recursive) {
    // Children may be re-ordered by nothing here, but hold them while the calls run.
    std::vector<VRef<VTreeNode>> children = children_;
    for (const VRef<VTreeNode>& child : children) child->SetPlaceholder(marker, recursive);
  }
  // A folder that waits no longer holds the points it kept as its own data.
  if (placeholder_ == 0) MakeKeptPoints();
  if (placeholder_ == 0 && parent_) parent_->SetPlaceholder(0, false);
}

std::vector<VTreeNode::KeptPoint> VTreeNode::KeptPoints(VObjectStreamer& stream) const {
  std::vector<KeptPoint> kept = kept_points_;
  for (const VRef<VData>& data : data_) {
    if (!IsVirtualPoint(*data)) continue;
    std::ostringstream out(std::ios::binary);
    {
      VObjectStreamerIOStream writer(out, stream.GetDocument(), nullptr, 0, std::string());
      data->Write(writer);
      writer.Flush();
    }
    const std::string record = out.str();
    kept.push_back({data->GetClassName(), std::vector<uint8_t>(record.begin(), record.end())});
  }
  return kept;
}

void VTreeNode::MakeKeptPoints() {
  const std::vector<VRef<VTreeNode>> children = children_;
  for (const VRef<VTreeNode>& child : children) child->MakeKeptPoints();
  if (IsPlaceholder() || kept_points_.empty()) return;
  const std::vector<KeptPoint> points = std::exchange(kept_points_, {});
  for (const KeptPoint& point : points) {
    VRef<VData> data = VDataClassFactory::Get().CreateData(point.class_name);
    if (!data) continue;
    // Read before it is added: the record binds the markers it names, which the trial that
    // filled the folder holds now, and the point comes after them.
    try {
      std::istringstream in(std::string(point.record.begin(), point.record.end()),
                            std::ios::binary);
      VObjectStreamerIOStream reader(in, nullptr, nullptr, std::string(), 0, 1);
      data->Read(reader);
      if (g_points_without_markers != nullptr && !reader.GetMessageText().empty()) {
        if (!g_points_without_markers->empty()) *g_points_without_markers += "\n\n";
        *g_points_without_markers += plat::res::format_string(
            ids::kTemplatePointWithoutMarkers, {data->GetDisplayName(), reader.GetMessageText()});
      }
    } catch (const VStreamError&) {
      continue;
    } catch (const VException&) {
      continue;
    }
    AddData(data.get());
  }
  if (VDataSource* source = GetDataSource()) source->UpdateDataBar(this, true);
}

bool VTreeNode::IsPlaceholder(bool recursive) const {
  if (placeholder_ != 0) return true;
  if (!recursive) return false;
  return std::any_of(children_.begin(), children_.end(),
                     [](const VRef<VTreeNode>& c) { return c->IsPlaceholder(true); });
}

void VTreeNode::ShowTemplateNames() {
  const std::string& key = GetKey();
  const size_t space = key.find(' ');
  if (IsPlaceholder(true) && space != std::string::npos && space > 0) {
    const uint32_t id = static_cast<uint32_t>(std::atoi(key.substr(0, space).c_str()));
    saved_name_ = GetDisplayName();
    SetName(plat::res::load_string(id) + key.substr(space));
  }
  for (const VRef<VTreeNode>& child : children_) child->ShowTemplateNames();
}

void VTreeNode::RestoreDisplayNames() {
  if (saved_name_) {
    const std::string name = std::move(*saved_name_);
    saved_name_.reset();
    SetName(name);
  }
  for (const VRef<VTreeNode>& child : children_) child->RestoreDisplayNames();
}

bool VTreeNode::ApplyToTemplate(VTreeNode* source, std::string& log,
                                std::string* points_without_markers) {
  if (!source) return false;
  std::string said;
  g_points_without_markers = &said;
  struct Done {
    ~Done() { g_points_without_markers = nullptr; }
  } done;
  if (!IsPlaceholder(true)) {
    AppendLog(log, ids::kTemplateNoPlaceholders, {GetDisplayName()});
    return false;
  }
  AppendLog(log, ids::kTemplateApplying, {source->GetDisplayName(), GetDisplayName()});
  std::map<uint32_t, int32_t> counts;
  if (FillPlaceholders(source, nullptr, log, counts)) {
    // The points the placeholders kept, on the markers that filled them.
    MakeKeptPoints();
    if (!said.empty()) {
      log += said;
      log += "\r\n";
      if (points_without_markers != nullptr) *points_without_markers = said;
    }
    AppendLog(log, IsPlaceholder(true) ? ids::kTemplateStillPlaceholders : ids::kTemplateNowFull,
              {GetDisplayName()});
    if (VDataSource* data_source = GetDataSource()) data_source->PlaceholdersFilled();
    return true;
  }
  AppendLog(log, ids::kTemplateNoMatch, {source->GetDisplayName(), GetDisplayName()});
  return false;
}

bool VTreeNode::FillPlaceholders(VTreeNode* source_root, VTreeNode* matched_parent,
                                 std::string& log, std::map<uint32_t, int32_t>& counts) {
  bool filled = false;
  VTreeNode* found = nullptr;
  if (placeholder_ != 0 && parent_) {
    const uint32_t type = GetElementType();
    auto count = counts.find(type);
    int32_t used = 0;
    if (count != counts.end()) {
      // The next source folder of the type after those already taken, else the last one there.
      for (int32_t n = count->second + 1; n >= 1 && !found && matched_parent; --n) {
        found = matched_parent->FindNthChildOfType(type, n);
        if (found) used = n;
      }
    } else {
      if (matched_parent) found = matched_parent->FindNthChildOfType(type, 1);
      if (!found) found = source_root->FindNthChildOfType(type, 1);
      if (found) used = 1;
    }
    if (found) counts[type] = used;

    if (found) {
      AppendLog(log, ids::kTemplateMatching, {found->GetDisplayName(), GetDisplayName()});
      // The points the placeholder kept come after the trial's data, which take the keys by
      // which the template's panes name them.
      std::vector<VRef<VData>> points;
      for (size_t i = data_.size(); i-- > 0;) {
        if (!IsVirtualPoint(*data_[i])) continue;
        points.insert(points.begin(), data_[i]);
        ReleaseDataAt(i);
      }
      const int32_t added = found->GetDataCount();
      for (int32_t i = 0; i < added; ++i) AddData(found->GetData(i));
      for (const VRef<VData>& point : points) AddData(point.get());
      if (added > 0) AppendLog(log, ids::kTemplateAddedData, {added, GetDisplayName()});
      if (type == et::kFile) {
        SetDescriptionText(GetDisplayName());
        RefreshDescriptionFromDatabase();
      } else {
        SetDescriptionText(found->GetDescriptionText());
      }
      SetName(found->GetDisplayName());
      if (VInterface* importer = found->GetFileInterface()) {
        std::unique_ptr<VInterface> clone = importer->Clone();
        if (GetDataSource()) clone->SetPath(clone->GetPath());
        SetFileInterface(std::move(clone));
      }
      placeholder_ = 0;
      RefreshContents();
      filled = true;
    } else if (parent_->placeholder_ == 0 && FindAncestorOfType(et::kCalculated)) {
      // What the report calculates is no trial's data: a Calculated folder, and each folder in
      // it, stops waiting once the folder above it is filled, so that the values it keeps are
      // made on that trial's markers and what is added to it later is saved with the report.
      placeholder_ = 0;
    } else {
      AppendLog(log, ids::kTemplateCannotMatch, {GetDisplayName()});
    }
  }
  std::vector<VRef<VTreeNode>> children = children_;
  for (const VRef<VTreeNode>& child : children) {
    if (child->FillPlaceholders(source_root, found, log, counts)) filled = true;
  }
  return filled;
}

// ---------------------------------------------------------------- merging imported trials

void VTreeNode::MergeNode(VTreeNode* folder, bool root_only) {
  if (!folder) return;
  if (root_only && folder->GetParent()) return;
  // A folder above this one cannot go below it: the tree would loop and fall out of reach.
  if (folder->IsAncestorOf(this)) return;
  VRef<VTreeNode> incoming(folder);
  VTreeNode* match = FindNode(folder->GetDisplayName(), true);
  if (match) {
    if (match != folder && folder->GetRoot() != GetRoot()) {
      match->MergeContents(folder);
      // The incoming folder goes; what it held now lives in the match.
      if (VTreeNode* parent = folder->GetParent()) parent->RemoveChild(folder);
    }
  } else {
    if (VTreeNode* parent = folder->GetParent()) parent->RemoveChild(folder);
    AddChild(folder, true);
  }
  SetActiveDataModified();
}

void VTreeNode::MergeContents(VTreeNode* incoming) {
  for (int32_t i = 0; i < incoming->GetDataCount(); ++i) {
    VRef<VData> data(incoming->GetData(i));
    if (HoldsData(data.get())) continue;
    // The object of the same name here gives way: views and dependents move to the new one.
    for (size_t j = data_.size(); j-- > 0;) {
      VRef<VData> old = data_[j];
      if (!EqualsIgnoringCase(old->GetDisplayName(), data->GetDisplayName())) continue;
      VHintPointer hint(old.get(), data.get());
      old->Notify(44, &hint);
      old->UpdateDependents(VObservationNode::kCodeReplacedDependentsOnly, &hint);
      const int32_t index = IndexOfData(old.get());
      if (index >= 0) ReleaseDataAt(static_cast<size_t>(index));
      break;
    }
    AddData(data.get());
  }
  std::vector<VRef<VTreeNode>> children = incoming->children_;
  for (const VRef<VTreeNode>& child : children) {
    VTreeNode* same = nullptr;
    for (const VRef<VTreeNode>& own : children_) {
      if (own->GetDisplayName() == child->GetDisplayName()) {
        same = own.get();
        break;
      }
    }
    if (same) {
      same->MergeContents(child.get());
    } else {
      incoming->RemoveChild(child.get());
      AddChild(child.get(), true);
    }
  }
  SetActiveDataModified();
}

// ---------------------------------------------------------------- marking and swapping trials

void VTreeNode::MarkCurrentTrial() {
  if (GetElementType() != et::kFile) return;
  const bool was_marked = mark_number_ != 0;
  if (parent_) {
    for (const VRef<VTreeNode>& sibling : parent_->children_) sibling->mark_number_ = 0;
  }
  mark_number_ = 0;
  VDataSource* source = GetDataSource();
  if (source) source->ClearMarkedTrialPaths();
  if (was_marked) return;
  mark_number_ = 1;
  if (source) source->AddMarkedTrialPath(GetPath(true, 0));
}

bool VTreeNode::SwapTrials(VTreeNode* other) {
  VTreeNode* trial = NearestOfType(this, et::kFile);
  if (!trial || !other || other == trial || other->GetElementType() != et::kFile) return false;
  VTreeNode* root = trial->parent_;
  if (!root || root->parent_ || other->parent_ != root) return false;
  auto& list = root->children_;
  auto a = std::find_if(list.begin(), list.end(), [trial](auto& c) { return c.get() == trial; });
  auto b = std::find_if(list.begin(), list.end(), [other](auto& c) { return c.get() == other; });
  if (a == list.end() || b == list.end()) return false;
  std::iter_swap(a, b);
  const std::string key = trial->GetKey();
  trial->SetKey(other->GetKey());
  other->SetKey(key);
  const std::string description = trial->GetDescriptionText();
  trial->SetDescriptionText(other->GetDescriptionText());
  other->SetDescriptionText(description);
  std::swap(trial->db_section_, other->db_section_);
  std::swap(trial->db_attribute_, other->db_attribute_);
  SetActiveDataModified();
  return true;
}

// ---------------------------------------------------------------- the data-management database

std::string VTreeNode::FindNodeFile() {
  VInterface* importer = GetFileInterface();
  if (!importer) return parent_ ? parent_->FindNodeFile() : std::string();
  const std::string held = importer->GetNodeFilePath();
  if (!held.empty() || node_file_flag_ != 0) return held;

  node_file_flag_ = 1;
  std::string path = importer->GetPath();
  std::replace(path.begin(), path.end(), '\\', '/');
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  const std::string stem = path.substr(0, dot + 1);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

  const std::vector<std::string> names = plat::files::list_names(stem + "*.tnf");
  std::string chosen;
  if (names.size() == 1) {
    chosen = folder + names.front();
  } else {
    for (const std::string& name : names) {
      const int answer =
          plat::prompt::message_box(ids::kNodeFileConfirm, {name, GetDisplayName()},
                                    plat::prompt::kYesNo, plat::prompt::kIconQuestion);
      if (answer == plat::prompt::kAnswerYes) {
        chosen = folder + name;
        break;
      }
    }
  }
  if (!chosen.empty()) importer->SetNodeFilePath(chosen);
  return chosen;
}

void VTreeNode::SetDescriptions(const std::string& section, const std::string& attribute) {
  SetDatabaseInfo(section, attribute);
  RefreshDescriptionFromDatabase();
}

void VTreeNode::RefreshDescriptionFromDatabase() {
  if (db_section_.empty() || db_attribute_.empty()) return;
  const std::string node_file = FindNodeFile();
  IDataManagementControl* control = IDataManagementControl::Get();
  if (!control || node_file.empty()) return;
  if (std::optional<std::string> text =
          control->GetDiscreteDataFromPath(node_file, db_section_, db_attribute_)) {
    SetDescriptionText(*text);
  }
}

void VTreeNode::AssignDatabaseInfo(const std::string& session_path) {
  const uint32_t type = GetElementType();
  if (type == et::kSubjectData && !FindNodeOfType(et::kSubjectParameters)) {
    VRef<VTreeNode> parameters =
        MakeRef<VTreeNode>(plat::res::load_string(et::kSubjectParameters), et::kSubjectParameters);
    AddChild(parameters.get(), true);
  }
  std::vector<VRef<VTreeNode>> children = children_;
  for (const VRef<VTreeNode>& child : children) child->AssignDatabaseInfo(session_path);
  if (session_path.empty()) return;

  if (type == et::kFile) {
    SetDescriptions(plat::res::load_string(ids::kTreeDefaultInfoSection),
                    plat::res::load_string(ids::kTreeDescriptionAttribute));
    return;
  }
  if (type != et::kSubjectParameters) return;
  IDataManagementControl* control = IDataManagementControl::Get();
  if (!control) return;
  VTreeNode* subject = NearestOfType(this, et::kSubjectData);
  const std::string section =
      "SUBJECT_MEASUREMENTS " + (subject ? subject->GetDisplayName() : std::string());
  const std::optional<std::string> list =
      control->EnumDiscreteDataFromPath(session_path, "SESSION", section);
  if (!list) return;
  size_t start = 0;
  while (start <= list->size()) {
    size_t end = list->find(';', start);
    if (end == std::string::npos) end = list->size();
    std::string name = list->substr(start, end - start);
    start = end + 1;
    if (name.empty() || name.front() != '$') continue;
    double value = 0.0;
    if (std::optional<std::string> text =
            control->GetDiscreteDataFromPath(session_path, section, name)) {
      char* stop = nullptr;
      value = std::strtod(text->c_str(), &stop);
      if (stop == text->c_str()) value = 0.0;
    }
    name.erase(0, 1);
    if (name.empty() || name.front() == '%') continue;
    if (FindData(name, false, true)) continue;
    if (VRef<VData> measurement = ITreeCommandHost::Get().CreateSubjectMeasurement(name, value)) {
      measurement->SetName(name);
      AddData(measurement.get());
    }
  }
}

bool VTreeNode::CollectImportedTrialNames(std::string& text) {
  if (placeholder_ != 0) {
    bool any = false;
    for (const VRef<VTreeNode>& child : children_) {
      if (child->CollectImportedTrialNames(text)) any = true;
    }
    return any;
  }
  if (file_interface_ && file_interface_->MustBePlaceholder()) {
    text += GetDisplayName() + "\r\n";
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- subject data

VRef<VData> VTreeNode::CreateMuscleData(std::vector<VData*>& data_list, uint32_t kind) {
  VTreeNode* subject = NearestOfType(this, et::kSubjectData);
  if (!subject) return nullptr;
  if (kind != et::kMuscles && kind != et::kWrapObjects) return nullptr;
  VRef<VData> made = ITreeCommandHost::Get().CreateMuscleObject(kind);
  if (!made) return nullptr;
  const int result =
      made->Edit(reinterpret_cast<intptr_t>(subject), reinterpret_cast<intptr_t>(&data_list));
  if (kind == et::kMuscles && result != 0) return made;
  if (kind == et::kWrapObjects && result == 0) return made;
  if (made->IsEditing()) return made;
  return nullptr;
}

void VTreeNode::CalcTemporalParameters(bool force, bool refresh) {
  VTreeNode* target = NearestOfType(this, et::kSubjectData);
  if (!target) {
    target = et::IsTrial(GetElementType()) ? this : NearestOfType(this, et::kFile);
  }
  if (!force && VPreferences::Instance().autogenerate_temporal_params == 0) {
    // Nothing is computed, but the trial still gets the Analysis folder whose Generate Params
    // and Properties are the way to its parameters and back to the automatic computation.
    bool made = false;
    if (target) VOperationDataCalcTempParams::EnsureAnalysisFolder(*target, &made);
    if (made) {
      if (VDataSource* source = target->GetDataSource()) source->UpdateDataBar(target, false);
    }
    return;
  }
  if (!target) return;
  VOperationDataCalcTempParams operation(target);
  operation.Redo();
  if (refresh && VDataModelServices::Get().GetActiveDataSource()) {
    ITreeCommandHost::Get().UpdateActiveReportTextFields();
  }
}

VData* VTreeNode::CollectElementNames(uint32_t type_a, uint32_t type_b, const std::string& name,
                                      std::vector<std::string>* list) {
  const auto is_a = [type_a](const VTreeNode* node) {
    const uint32_t own = node->GetElementType();
    return own == type_a || (type_a == et::kFile && et::IsTrial(own));
  };
  VTreeNode* start = nullptr;
  for (VTreeNode* node = this; node && !start; node = node->parent_) {
    if (is_a(node)) start = node;
  }
  if (!start) {
    std::vector<VTreeNode*> below;
    CollectNodesOfType(type_a, below);
    if (!below.empty()) start = below.front();
  }
  if (!start) start = this;

  VTreeNode* calculated = start->FindNodeOfType(et::kCalculated);
  VTreeNode* searched = start->FindNodeOfType(type_b);
  VData* answer = nullptr;
  while (searched) {
    for (const VRef<VTreeNode>& child : searched->children_) {
      if (list) list->push_back(child->GetDisplayName());
    }
    for (const VRef<VData>& data : searched->data_) {
      if (list) list->push_back(data->GetDisplayName());
      if (!answer && !name.empty() && data->GetDisplayName() == name) answer = data.get();
    }
    if (!calculated || searched == calculated || calculated->IsAncestorOf(searched)) break;
    VTreeNode* next = nullptr;
    for (const VRef<VTreeNode>& child : calculated->children_) {
      if ((next = child->FindNodeOfType(et::kSegments))) break;
    }
    searched = next;
  }
  return answer;
}

// ---------------------------------------------------------------- body segments

void VTreeNode::SetAsRootSegment() {
  VTreeNode* skeleton = parent_ ? NearestOfType(parent_, et::kSkeleton) : nullptr;
  if (!skeleton) return;
  // Taken out first, so that a segment deeper in the skeleton takes its own former branch below
  // it like any other, and the tree never loops.
  VRef<VTreeNode> self = skeleton->RemoveChild(this);
  std::vector<VRef<VTreeNode>> others(skeleton->children_.rbegin(), skeleton->children_.rend());
  for (const VRef<VTreeNode>& other : others) {
    skeleton->RemoveChild(other.get());
    AddChild(other.get(), true);
  }
  skeleton->AddChild(this, true);
  if (VDataSource* source = GetDataSource()) source->UpdateDataBar(parent_, false);
}

void VTreeNode::SetParentSegment() {
  std::vector<VTreeNode*> candidates;
  VTreeNode* came_from = this;
  for (VTreeNode* node = parent_; node; came_from = node, node = node->parent_) {
    if (node->GetElementType() == et::kSegment) candidates.push_back(node);
    for (const VRef<VTreeNode>& child : node->children_) {
      if (child.get() != came_from) CollectSegments(child.get(), candidates);
    }
    if (node->GetElementType() == et::kFile) break;
  }
  const std::string title =
      plat::res::load_string(ids::kSegmentSetParent) + " (" + GetDisplayName() + ")";
  VTreeNode* chosen = ITreeCommandHost::Get().ChooseParentSegment(title, candidates);
  // Only an offered folder is taken: one inside this folder's own branch would cut it loose.
  if (!chosen || std::find(candidates.begin(), candidates.end(), chosen) == candidates.end()) {
    return;
  }
  VRef<VTreeNode> self(this);
  if (parent_) parent_->RemoveChild(this);
  chosen->AddChild(this, true);
  VTreeNode* skeleton = NearestOfType(this, et::kSkeleton);
  if (VDataSource* source = GetDataSource()) source->UpdateDataBar(skeleton, false);
}
