/*
 * Keeps a folder of averaged results together with the names of the trials they came from and the
 * settings used to average them. New folders take their settings from the preferences, or fixed
 * values in a viewer, and reading a record replaces them with the stored ones. Callers step
 * through the sources with a cursor that the folder itself holds, so two walks cannot overlap. The
 * averaging itself is not done here: the folder can be emptied, have its values blanked in place,
 * or have its series announced to their observers as replaced.
 */
#include "datamodel/VTreeNodeAveraged.h"

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHintPointer.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

constexpr int kCodeReplaced = 44;

bool IsViewer() { return VDataModelServices::Get().IsViewer(); }

// What a viewer's folder holds instead of the preferences: it never averages, so these only
// keep a record it writes back sensible.
constexpr uint32_t kViewerPointCount = 51;

}  // namespace

VTreeNodeAveraged::VTreeNodeAveraged() : VTreeNode(element_type::kAveraged) {
  SetDescriptionText(plat::res::load_string(resources::ids::kAveragedDescription));
  TakePreferences();
}

VTreeNodeAveraged::VTreeNodeAveraged(const std::string& name)
    : VTreeNode(name, element_type::kAveraged) {
  SetDescriptionText(name);
  TakePreferences();
}

// The copy starts from the preferences like a new folder; its sources and kinds start empty.
VTreeNodeAveraged::VTreeNodeAveraged(const VTreeNodeAveraged& source) : VTreeNode(source) {
  // The order matters: this call fills the kinds from the preferences, and the clear after it
  // leaves the copy with only the point count and the two options.
  TakePreferences();
  kinds_.clear();
}

VTreeNodeAveraged::~VTreeNodeAveraged() = default;

VRef<VDataBarElement> VTreeNodeAveraged::CreateInstance() const {
  return MakeRef<VTreeNodeAveraged>();
}

VRef<VTreeNode> VTreeNodeAveraged::Duplicate(bool with_contents) {
  // The flag is set on this folder, not on the copy, because the copy constructor sees only its
  // source. It is put back afterwards so that a later copy takes the contents again.
  SetCopyContents(with_contents);
  VRef<VTreeNode> copy(new VTreeNodeAveraged(*this));
  SetCopyContents(true);
  return copy;
}

void VTreeNodeAveraged::TakePreferences() {
  // A viewer returns with this map still empty, so no kind counts as averaged there. The sources
  // are left alone, which Read relies on.
  kinds_.clear();
  if (IsViewer()) {
    point_count_ = kViewerPointCount;
    across_contexts_ = 1;
    nominated_cycles_ = 0;
    return;
  }
  const VPreferences& preferences = VPreferences::Instance();
  point_count_ = static_cast<uint32_t>(preferences.average_sample_points);
  across_contexts_ = preferences.average_across_context;
  nominated_cycles_ = preferences.GetNominatedCyclesOption(VPreferences::kNominatedForAveraging);
  for (const auto& [kind, flag] : preferences.averaged_kinds) {
    kinds_[static_cast<uint32_t>(kind)] = static_cast<uint32_t>(flag);
  }
}

// ---------------------------------------------------------------- settings and sources

bool VTreeNodeAveraged::IsKindAveraged(uint32_t element_type) const {
  const auto found = kinds_.find(element_type);
  return found != kinds_.end() && found->second != 0;
}

// Returns true when the map changed, not when the answer of IsKindAveraged did: storing 0 for an
// absent kind returns true the first time and false the second.
bool VTreeNodeAveraged::SetKindAveraged(uint32_t element_type, uint32_t flag) {
  const auto found = kinds_.find(element_type);
  if (found != kinds_.end() && found->second == flag) return false;
  kinds_[element_type] = flag;
  return true;
}

// With two sources, two calls give the names in order and the third returns false, leaving the
// name as it was.
bool VTreeNodeAveraged::GetNextSourceTrial(std::string& name) {
  if (source_cursor_ >= sources_.size()) return false;
  name = sources_[source_cursor_++];
  return true;
}

// ---------------------------------------------------------------- contents

void VTreeNodeAveraged::Clear(bool forget_sources) {
  // The contents go in either case; without forget_sources the names and the cursor stay as they
  // are.
  DeleteContents();
  if (!forget_sources) return;
  sources_.clear();
  source_cursor_ = 0;
}

// Null means this folder. An events folder ends the descent, so folders below it keep their values
// too.
void VTreeNodeAveraged::ClearValues(VTreeNode* folder) {
  VTreeNode& from = folder ? *folder : *this;
  // The events keep their times: only the averaged values go.
  if (from.GetElementType() == element_type::kEvents) return;
  for (int32_t i = 0; i < from.GetChildCount(); ++i) ClearValues(from.GetChild(i));
  for (int32_t i = 0; i < from.GetDataCount(); ++i) from.GetData(i)->ClearValues();
}

void VTreeNodeAveraged::NotifyReplaced(VTreeNode* folder) {
  VTreeNode& from = folder ? *folder : *this;
  for (int32_t i = 0; i < from.GetChildCount(); ++i) NotifyReplaced(from.GetChild(i));
  for (int32_t i = 0; i < from.GetDataCount(); ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(from.GetData(i));
    if (!series) continue;
    // The series stands in for itself: its watchers read it again.
    VRef<VDataTimeSeries> held(series);
    // The reference above keeps the series alive while its observers run, even if one of them
    // takes it out of the folder.
    VHintPointer hint(series, series);
    series->Update(kCodeReplaced, &hint);
  }
}

// ---------------------------------------------------------------- menu

void VTreeNodeAveraged::BuildContextMenu(plat::menu::Menu& menu) {
  if (!IsViewer()) {
    using namespace plat::menu;
    namespace ids = resources::ids;
    // These items come before the base folder's, and the separator is added only when the menu
    // already holds something.
    if (!menu.empty()) menu.append(kSeparator);
    menu.append(kString, kCommandDeleteAverageData,
                plat::res::load_string(ids::kAveragedDeleteData));
    menu.append(kString, kCommandRecalculate, plat::res::load_string(ids::kAveragedRecalculate));
    menu.append(kString | (GetIgnoreStdev() ? kChecked : kUnchecked), kCommandIgnoreStdev,
                plat::res::load_string(ids::kAveragedIgnoreStdev));
  }
  VTreeNode::BuildContextMenu(menu);
}

// Searches the root's children in order, each depth first, so the first of several equal names
// wins. The root itself is never matched.
VTreeNode* VTreeNodeAveraged::FindBelowRoot(const std::string& name) {
  VTreeNode* root = GetRoot();
  for (int32_t i = 0; i < root->GetChildCount(); ++i) {
    if (VTreeNode* found = root->GetChild(i)->FindNode(name, true)) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------- record

std::string VTreeNodeAveraged::StoredSourceName(const std::string& name) {
  // A placeholder names its sources by key path, which stays valid when the template is filled
  // with trials of other names.
  if (GetPlaceholderMarker() == 0) return name;
  // A name that matches no folder is stored unchanged. Only the record gets the path; the list in
  // memory keeps its names.
  VTreeNode* node = FindBelowRoot(name);
  return node ? node->GetPath(true, 0) : name;
}

void VTreeNodeAveraged::Write(VObjectStreamer& stream) {
  // This version byte is separate from the one the base record starts with. Read must take the
  // fields in exactly this order.
  stream.WriteByte(kAveragedRecordVersion);
  VTreeNode::Write(stream);
  stream.WriteInt(static_cast<int32_t>(sources_.size()));
  for (const std::string& source : sources_) stream.WriteString(StoredSourceName(source));
  stream.WriteInt(static_cast<int32_t>(kinds_.size()));
  for (const auto& [kind, flag] : kinds_) {
    stream.WriteUInt(kind);
    stream.WriteUInt(flag);
  }
  stream.WriteUInt(point_count_);
  stream.WriteBool(across_contexts_ != 0);
  stream.WriteBool(nominated_cycles_ != 0);
  stream.WriteBool(true);
}

void VTreeNodeAveraged::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kAveragedRecordVersion) stream.FailUnknownVersion(version);
  VTreeNode::Read(stream);

  sources_.clear();
  source_cursor_ = 0;
  int32_t source_count = 0;
  stream.ReadInt(source_count);
  for (int32_t i = 0; i < source_count; ++i) {
    std::string name;
    stream.ReadString(name);
    sources_.push_back(std::move(name));
  }

  // A version 1 record ends after the source names, so the settings come from the current
  // preferences.
  if (version == 1) {
    TakePreferences();
    return;
  }
  // The constructor may have filled the map from the preferences; without this, kinds missing from
  // the record would survive the read.
  kinds_.clear();
  int32_t kind_count = 0;
  stream.ReadInt(kind_count);
  for (int32_t i = 0; i < kind_count; ++i) {
    uint32_t kind = 0;
    uint32_t flag = 0;
    stream.ReadUInt(kind);
    stream.ReadUInt(flag);
    kinds_[kind] = flag;
  }
  stream.ReadUInt(point_count_);
  stream.ReadBool(across_contexts_);
  stream.ReadBool(nominated_cycles_);
  // Version 2 records end before this flag. It is read only to move the stream past it, and its
  // value is dropped.
  if (version >= 3) {
    int32_t reserved = 0;
    stream.ReadBool(reserved);
  }
}
