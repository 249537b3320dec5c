#include "datamodel/VData.h"

#include <algorithm>

#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"

VData::VData() = default;

VData::VData(const VData& source)
    : VDataBarElement(source), population_(source.population_),
      context_name_(source.context_name_) {}

VData::~VData() = default;

void VData::AddOwner(VTreeNode* folder) { owners_.insert(owners_.begin(), folder); }

void VData::RemoveOwner(VTreeNode* folder) {
  auto it = std::find(owners_.begin(), owners_.end(), folder);
  if (it != owners_.end()) owners_.erase(it);
}

VTreeNode* VData::GetOwner(int32_t index) const {
  if (index < 0 || index >= GetOwnerCount()) return nullptr;
  return owners_[static_cast<size_t>(index)];
}

void VData::Invalidate(VObservationNode*) {}

void VData::SetProperty(const std::string&, const std::string&, const VType*) {}

std::string VData::GetName(bool) const { return GetDisplayName(); }

VTreeNode* VData::GetParent() const { return owners_.empty() ? nullptr : owners_.front(); }

VDataSource* VData::GetDataSource() const {
  return owners_.empty() ? nullptr : owners_.front()->GetDataSource();
}

bool VData::HasNoObservers() const { return GetObserverCount() == 0; }

bool VData::HasNoDependents() const { return GetDependentCount() == 0; }

std::string VData::GetPath(bool use_key, int32_t path_style) const {
  if (owners_.empty()) return {};
  return owners_.front()->GetPath(use_key, path_style) + GetName(use_key);
}

void VData::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  VDataBarElement::Read(stream);
  stream.ReadInt(population_);
  if (version >= 2) stream.ReadString(context_name_);
}

void VData::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VDataBarElement::Write(stream);
  stream.WriteInt(population_);
  stream.WriteString(context_name_);
}
