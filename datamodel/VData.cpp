/*
 * Holds what data objects share whatever values they carry: the owner list, the attached function,
 * the population and the context name, plus neutral answers for the value interface that derived
 * classes override. Folders register through AddOwner and RemoveOwner; parent, data source and
 * path all follow from the first owner, so they change when it does. The streamed record nests the
 * element record behind this class's own version byte, and Read and Write must keep the same field
 * order.
 */
#include "datamodel/VData.h"

#include <algorithm>
#include <cmath>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VType.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

// The function pointer stays null in the copy, since both destructors would otherwise release the
// same reference.
VData::VData(const VData& source)
    : VDataBarElement(source),
      population_(source.population_),
      context_name_(source.context_name_) {}

// An attached function is given up with the object, so that its count reaches zero and it is
// freed with its last holder rather than left behind.
VData::~VData() { ReleaseFunction(); }

// The flag only masks the stored number, which shows again once the flag is cleared.
int32_t VData::GetPopulation() const { return GetIgnoreStdev() ? 1 : population_; }

void VData::SetFunction(VDataFunctionBase* function) {
  // The exchange stores the new pointer first, so the field no longer points at the old function
  // while Release runs.
  VDataFunctionBase::Release(std::exchange(function_, function));
}

VDataFunctionBase* VData::TakeFunction() { return std::exchange(function_, nullptr); }

void VData::ReleaseFunction() { VDataFunctionBase::Release(std::exchange(function_, nullptr)); }

const VRange& VData::GetRange() const {
  // Static, because the caller gets a reference that must stay valid after the return.
  static const VRange empty;
  return empty;
}

bool VData::GetMinMax(VType&, VType&) const { return false; }

void VData::AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) {}

void VData::SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) {}

const VType& VData::GetValueAt(int32_t) const { return VTypeRegistry::Instance().GetNoValue(); }

const VType& VData::GetDeviationAt(int32_t) const { return VTypeRegistry::Instance().GetNoValue(); }

std::string VData::GetDisplayText(bool, bool) const { return {}; }

const VBoundingBox& VData::GetBounds() const {
  static const VBoundingBox empty;
  return empty;
}

int32_t VData::AddToAverage(VData&, int32_t, int32_t, bool) { return 0; }

void VData::CombineMeanAndDeviation(double& mean, double& deviation, double ma, double sa,
                                    int32_t ca, double mb, double sb, int32_t cb, bool add) {
  if (add) {
    // Squared deviations are summed about the new mean, so the mean must be computed first.
    // Example: {1, 3} (mean 2, variance 2, count 2) with {5} (mean 5, deviation 0, count 1) gives
    // mean 9 / 3 = 3, v = 2 + 0 + 4 + 2 = 8 and deviation sqrt(8 / 2) = 2.
    const double c = static_cast<double>(ca) + cb;
    mean = (ma * ca + mb * cb) / c;
    const double v = (ca - 1.0) * sa * sa + (cb - 1.0) * sb * sb + cb * (mb - mean) * (mb - mean) +
                     ca * (ma - mean) * (ma - mean);
    deviation = std::sqrt(v / (c - 1.0));
    return;
  }
  const double c = static_cast<double>(ca) - cb;
  mean = (ma * ca - mb * cb) / c;
  // Solves the sum above for the part that stays. Taking {5} out of mean 3, deviation 2, count 3
  // leaves mean 2 and v = 8 - 0 - 2 - 4 = 2, so the deviation is sqrt(2).
  const double v = (ca - 1.0) * sa * sa - (cb - 1.0) * sb * sb - c * (mean - ma) * (mean - ma) -
                   cb * (ma - mb) * (ma - mb);
  // A single remaining value has no spread, and c - 1 would be a zero divisor.
  deviation = c > 1 ? std::sqrt(v / (c - 1.0)) : 0.0;
}

bool VData::SetOrAppendCommand(plat::menu::Menu& menu, uint32_t command, uint32_t string_id,
                               uint32_t append_string_id) {
  using namespace plat::menu;
  // A negative position means the menu lacks the command; only then is append_string_id used.
  if (menu.position_of(command) >= 0) {
    // The item another object put there keeps its state: the default of a double click among it.
    const uint32_t state = menu.state(command, kByCommand) & (kDefault | kGrayed | kDisabled);
    menu.modify(command, kByCommand | kString | state, command, plat::res::load_string(string_id));
    return false;
  }
  menu.append(kString, command, plat::res::load_string(append_string_id));
  return true;
}

bool VData::HasOpenReport() { return VDataModelServices::Get().GetActiveDataSource() != nullptr; }

std::string VData::GetDescription() const {
  std::string text = VDataBarElement::GetDescription();
  VTreeNode* owner = GetParent();
  if (!owner) return text;
  text += plat::res::load_string(resources::ids::kDataOrigin) + ": " + owner->GetTopLevelName() +
          "\r\n";
  if (VTreeNode* subject = owner->FindSubjectNode(false))
    text += plat::res::load_string(resources::ids::kDataSubjectName) + ": " +
            subject->GetDisplayName() + "\r\n";
  return text;
}

void VData::AddOwner(VTreeNode* folder) {
  // Adding A, B, then C leaves C first and {B, A} behind it. Duplicates are not filtered: a folder
  // added twice needs two removals.
  if (first_owner_) earlier_owners_.insert(earlier_owners_.begin(), first_owner_);
  first_owner_ = folder;
}

void VData::RemoveOwner(VTreeNode* folder) {
  if (first_owner_ && first_owner_ == folder) {
    if (earlier_owners_.empty()) {
      first_owner_ = nullptr;
    } else {
      // The next most recent owner moves up, so the list is non-empty only while first_owner_ is
      // set.
      first_owner_ = earlier_owners_.front();
      earlier_owners_.erase(earlier_owners_.begin());
    }
    return;
  }
  auto it = std::find(earlier_owners_.begin(), earlier_owners_.end(), folder);
  if (it != earlier_owners_.end()) earlier_owners_.erase(it);
}

VTreeNode* VData::GetOwner(int32_t index) const {
  if (index < 0 || index >= GetOwnerCount()) return nullptr;
  if (index == 0) return first_owner_;
  // Index 0 is the separate first owner, so index 1 maps to list entry 0.
  return earlier_owners_[static_cast<size_t>(index - 1)];
}

void VData::Invalidate(VObservationNode*) {}

void VData::SetProperty(const std::string&, const std::string&, const VType*) {}

std::string VData::GetName(bool) const { return GetDisplayName(); }

VTreeNode* VData::GetParent() const { return first_owner_; }

VDataSource* VData::GetDataSource() const {
  return first_owner_ ? first_owner_->GetDataSource() : nullptr;
}

bool VData::HasNoObservers() const { return GetObserverCount() == 0; }

bool VData::HasNoDependents() const { return GetDependentCount() == 0; }

std::string VData::GetPath(bool use_key, int32_t path_style) const {
  if (!first_owner_) return {};
  // No separator is put in here; it has to come with the owner's path.
  return first_owner_->GetPath(use_key, path_style) + GetName(use_key);
}

void VData::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  VDataBarElement::Read(stream);
  // A version 1 record ends with the population, so context_name_ keeps the value it had.
  if (version >= 2)
    stream.Read(population_, context_name_);
  else
    stream.ReadInt(population_);
}

void VData::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VDataBarElement::Write(stream);
  stream.WriteInt(population_);
  stream.WriteString(context_name_);
}
