#include "fileio/VInterfaceFileMKR.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "fileio/mkr/CMKRFile.h"
#include "foundation/PathUtilities.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/base/Cp1252.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"

namespace ids = resources::ids;
namespace et = element_type;

namespace {

constexpr uint32_t kDisplaySetCharacterName = 52929;
constexpr int32_t kFreeJoint = 4;

// The file's lines without their breaks; false when it does not open or holds a line longer
// than a marker-set file's lines may be (the reader refuses it, and a report cannot keep it).
bool ReadFileLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream input(plat::files::native_path(path), std::ios::binary);
  if (!input.is_open()) return false;
  std::string line;
  while (std::getline(input, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > CMKRFile::kLongestLine) {
      lines.clear();
      return false;
    }
    lines.push_back(plat::cp1252_to_utf8(line));
  }
  return true;
}

}  // namespace

VInterfaceFileMKR::VInterfaceFileMKR() { SetFilterText(ids::kFilterMarkerSet); }

VInterfaceFileMKR::VInterfaceFileMKR(const VInterfaceFileMKR& other) : VInterfaceFile(other) {
  CopyFrom(other);
}

VInterfaceFileMKR::~VInterfaceFileMKR() = default;

void VInterfaceFileMKR::CopyFrom(const VInterfaceFileMKR& other) {
  SetPath(other.GetPath());
  skeleton_built_ = other.skeleton_built_;
}

std::unique_ptr<VInterface> VInterfaceFileMKR::Clone() const {
  auto clone = std::unique_ptr<VInterfaceFileMKR>(new VInterfaceFileMKR(*this));
  // The stored text stays with the folder's importer.
  clone->stored_text_.clear();
  clone->SetPath(GetPath());
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

std::unique_ptr<VInterface> VInterfaceFileMKR::CloneForReimport() const {
  auto clone = std::unique_ptr<VInterfaceFileMKR>(new VInterfaceFileMKR(*this));
  clone->stored_text_ = stored_text_;
  clone->skeleton_built_ = 0;
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

std::unique_ptr<VInterface> VInterfaceFileMKR::CloneForCopiedFolder() const {
  auto clone = std::unique_ptr<VInterfaceFileMKR>(new VInterfaceFileMKR(*this));
  clone->stored_text_ = stored_text_;
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

bool VInterfaceFileMKR::CanRead(const std::string& path, bool) {
  if (!plat::files::equal_ignoring_case(GetFileExtension(path), GetExtension())) return false;
  if (!FileOpens(path)) return false;
  std::ifstream input(plat::files::native_path(path), std::ios::binary);
  std::string first;
  if (!input.is_open() || !std::getline(input, first)) return false;
  return first.rfind("!MKR#", 0) == 0;
}

bool VInterfaceFileMKR::ReadStoredText(CMKRFile& file) const {
  if (stored_text_.empty()) return false;
  std::istringstream input(plat::utf8_to_cp1252(stored_text_));
  return file.ReadFromStream(input, false);
}

bool VInterfaceFileMKR::NamesReportsCopy() const {
  const std::string path = plat::files::native_path(GetPath());
  return !path.empty() && !std::filesystem::path(path).is_absolute();
}

bool VInterfaceFileMKR::ReadDefinitions(CMKRFile& file) {
  // A saved report names its own copy of the file, which the copy of another subject's marker
  // set of the same name (the same subject's set of another session) may have replaced: the text
  // the report kept is this set's own.
  if (NamesReportsCopy() && ReadStoredText(file)) return true;
  if (FileOpens() && file.Read()) {
    // The report keeps the text it was built from, so that it reads without the file.
    std::vector<std::string> lines;
    if (ReadFileLines(GetPath(), lines)) {
      stored_text_.clear();
      for (const std::string& line : lines) stored_text_ += line + "\r\n";
    }
    return true;
  }
  return ReadStoredText(file);
}

std::unique_ptr<CMKRDisplaySet> VInterfaceFileMKR::FindDisplaySet(const std::string& name) const {
  CMKRFile file(GetPath());
  if (!(FileOpens() && file.Read()) && !ReadStoredText(file)) return nullptr;
  for (int32_t i = file.GetDisplaySetCount() - 1; i >= 0; --i) {
    if (file.GetDisplaySetName(i) == name)
      return std::make_unique<CMKRDisplaySet>(*file.GetDisplaySet(i));
  }
  return nullptr;
}

int32_t VInterfaceFileMKR::Import(VTreeNode& root) {
  const std::string display_sets_name = plat::res::load_string(et::kDisplaySets);

  imported_ = false;
  // Read first, so that a damaged file leaves the tree as it was.
  CMKRFile file(GetPath());
  if (!ReadDefinitions(file)) return 0;

  VRef<VTreeNode> placed;
  if (!root.GetParent()) {
    auto* selected = dynamic_cast<VTreeNode*>(VDataModelServices::Get().GetDataBarSelectedNode());
    if (!selected || selected->GetElementType() != et::kSubjectData) {
      // The import fails with this reason alone: the file itself is sound, and no message
      // about its format may follow.
      throw VStreamError(ids::kMKRNoSubjectSelected,
                         plat::res::load_string(ids::kMKRNoSubjectSelected));
    }
    selected->AddChild(&root, true);
    placed = VRef<VTreeNode>(&root);
  }

  VTreeNode* subject = root.FindSubjectNode(true);
  if (!subject) {
    // A folder with no Subject Data folder about it: nothing is built.
    if (placed) placed->GetParent()->RemoveChild(placed.get());
    return 0;
  }
  VTreeNode* skeleton = subject->FindNodeOfType(et::kSkeleton);
  VDataCharacter* character = nullptr;
  const std::string subject_name = root.GetParent()->GetDisplayName();

  std::map<std::string, std::vector<std::string>> autolabel;
  bool autolabel_taken = false;
  for (int32_t i = 0; i < file.GetDisplaySetCount(); ++i) {
    const CMKRDisplaySet& set = *file.GetDisplaySet(i);
    VRef<VDataTimeMKRDisplaySet> node =
        MakeRef<VDataTimeMKRDisplaySet>(std::make_unique<CMKRDisplaySet>(set), subject_name);
    const std::string& name = set.GetName();

    if (!autolabel_taken && plat::files::equal_ignoring_case(name, "autolabel")) {
      autolabel.clear();
      for (const auto& segment : set.GetSegments()) {
        if (segment->GetCount() == 0) continue;
        std::vector<std::string> labels;
        segment->GetLabels(labels);
        autolabel.emplace(segment->GetName(), std::move(labels));
      }
      autolabel_taken = true;
    }

    if (plat::files::equal_ignoring_case(name, "bones") && !skeleton_built_) {
      if (!skeleton) {
        VRef<VTreeNode> made =
            MakeRef<VTreeNode>(plat::res::load_string(et::kSkeleton), et::kSkeleton);
        subject->AddChild(made.get(), true);
        skeleton = made.get();
        VRef<VDataCharacter> made_character = MakeRef<VDataCharacter>();
        made_character->SetName(plat::res::load_string(kDisplaySetCharacterName));
        made_character->SetSkeletonName(GetFileBaseName(GetPath()));
        made_character->SetMarkerSetName(GetFileBaseName(GetPath()));
        skeleton->AddElement(made_character.get());
        character = made_character.get();
      }
      skeleton_built_ = 1;
      // The bones stand side by side under the Skeleton folder; a model file loaded later nests
      // them as its skeleton says.
      for (const auto& segment : set.GetSegments()) {
        if (segment->GetCount() != 4) continue;
        // A segment the skeleton already has (an earlier import of the file) is not made again.
        if (skeleton->FindNode(segment->GetName(), true)) continue;
        VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>();
        folder->SetName(segment->GetName());
        skeleton->AddChild(folder.get(), true);
        if (auto* segment_data = dynamic_cast<VDataSegment*>(folder->GetSegmentData())) {
          segment_data->SetName(segment->GetName());
          std::vector<std::string> labels;
          segment->GetLabels(labels);
          segment_data->SetMarkerNames(labels);
          segment_data->ResolveMarkers();
        }
        if (auto* joint = dynamic_cast<VDataJoint*>(folder->GetJointData()))
          joint->SetType(kFreeJoint);
      }
    }
    root.AddData(node.get());
  }

  // The folder keeps this importer (the load operation hands it over, a report's folder holds
  // it already).
  root.SetElementType(et::kDisplaySets);
  root.SetName(display_sets_name);
  root.SetDescriptionText(GetFileName());

  std::vector<VMarkerStick> sticks;
  if (skeleton && character && autolabel_taken && skeleton_built_ && !autolabel.empty()) {
    for (const auto& [segment_name, labels] : autolabel) {
      VTreeNode* segment = skeleton->FindNode(segment_name, true);
      if (!segment) continue;
      std::vector<VRef<VDataMarker>> markers;
      for (const std::string& label : labels) {
        VRef<VDataMarker> marker = MakeRef<VDataMarker>();
        marker->SetName(label);
        marker->SetLabel(label);
        segment->AddData(marker.get());
        // Like the bones' markers above, each finds its trajectory now: a marker set imported
        // into a trial already in the report shows its rings at once.
        marker->ResolveSource();
        markers.push_back(marker);
      }
      auto stick_between = [&sticks](VDataMarker& a, VDataMarker& b) {
        VEventContext* first = a.GetEventContext();
        VEventContext* second = b.GetEventContext();
        VVector colour(125, 125, 125);
        if (first && second && first->GetDisplayName() == second->GetDisplayName()) {
          const uint32_t rgb = first->GetColour();
          colour = VVector(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                           static_cast<int>((rgb >> 16) & 0xFF));
        }
        sticks.emplace_back(a.GetDisplayName(), b.GetDisplayName(), colour);
      };
      for (size_t k = 1; k < markers.size(); ++k) stick_between(*markers[k - 1], *markers[k]);
      stick_between(*markers.back(), *markers.front());
    }
  }
  if (character) character->SetSticks(sticks);
  imported_ = true;
  return 1;
}

bool VInterfaceFileMKR::CheckFileTime(VTreeNode& folder) {
  if (!stored_text_.empty()) return true;
  return VInterfaceFile::CheckFileTime(folder);
}

bool VInterfaceFileMKR::WriteTo(VObjectStreamer& stream, VTreeNode&) {
  stream.WriteByte(kMKRBlockVersion);
  stream.WriteBool(skeleton_built_ != 0);
  std::vector<std::string> lines;
  // The report's copy of the file may be another set's (ReadDefinitions): its own text stays.
  bool has_text = !(NamesReportsCopy() && !stored_text_.empty()) && FileOpens() &&
                  ReadFileLines(GetPath(), lines);
  if (has_text && !stored_text_.empty()) {
    // A file another program has since made unreadable as a marker set (a line naming a label
    // it does not define, another header) would take the place of the text the display sets were
    // read from, and the report would come back without them: the report keeps its text.
    CMKRFile file(GetPath());
    file.SetQuiet(true);
    if (!file.Read()) {
      lines.clear();
      has_text = false;
    }
  }
  if (!has_text && !stored_text_.empty()) {
    size_t start = 0;
    while (start < stored_text_.size()) {
      const size_t end = stored_text_.find("\r\n", start);
      lines.push_back(stored_text_.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    has_text = true;
  }
  stream.WriteBool(has_text);
  if (has_text) {
    for (const std::string& line : lines) {
      stream.WriteBool(true);
      stream.WriteString(line);
    }
    stream.WriteBool(false);
  }
  stream.WriteString(GetPath());
  return true;
}

void VInterfaceFileMKR::ReadFrom(VObjectStreamer& stream, VTreeNode& folder) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kMKRBlockVersion) stream.FailUnknownVersion(version);
  stored_text_.clear();
  if (version >= 3) stream.ReadBool(skeleton_built_);
  if (version >= 2) {
    bool has_text = false;
    stream.ReadBool(has_text);
    if (has_text) {
      bool more = false;
      stream.ReadBool(more);
      while (more) {
        std::string line;
        stream.ReadString(line);
        stored_text_ += line;
        stored_text_ += "\r\n";
        stream.ReadBool(more);
      }
    }
  }
  std::string path;
  stream.ReadString(path);
  SetPath(path);
  if (!FileOpens(path)) {
    // Moved with its report: the file of that name in the current folder.
    const std::string stored = path;
    if (std::string name = GetFileNamePart(path); !name.empty()) path = std::move(name);
    SetPath(path);
    if (stored_text_.empty() && !FileOpens(path)) {
      KeepMissingFile(stored);
      return;
    }
  }
  Import(folder);
}
