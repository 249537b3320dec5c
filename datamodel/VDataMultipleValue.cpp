/*
 * Holds typed values by index with their deviations in a parallel array, shows them as text and
 * stores them as one record. Values set one at a time go through SetValueAt, which grows the
 * arrays as needed; AppendValue passes it the next index. count_ is the limit for lookups, while
 * either array may be shorter or have empty slots, so the getters test both and answer the
 * registry's no-value. Read obtains the head of the record in one of two ways and hands it to
 * ReadAfterHead, which fills the arrays.
 */
#include "datamodel/VDataMultipleValue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

#include "datamodel/VDataRecordRuns.h"
#include "datamodel/VDataValueRecords.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VString.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VZeroValue.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

VDataMultipleValue::VDataMultipleValue(int32_t value_capacity, int32_t deviation_capacity) {
  // A negative capacity counts as 0; cast directly, -1 would become the largest size_t and reserve
  // would throw.
  values_.reserve(static_cast<size_t>(std::max(value_capacity, 0)));
  deviations_.reserve(static_cast<size_t>(std::max(deviation_capacity, 0)));
}

VDataMultipleValue::~VDataMultipleValue() = default;

VRef<VDataBarElement> VDataMultipleValue::CreateInstance() const {
  return MakeRef<VDataMultipleValue>();
}

namespace {

// The most values set aside for a record before any of them is read.
constexpr size_t kReserveLimit = 4096;

// A default item in the menu or in one of its pop-ups.
bool HasDefaultItem(const plat::menu::Menu& menu) {
  // Pop-ups are searched recursively, so a default set at any depth keeps display as text from
  // becoming a second one.
  if (menu.default_item() != plat::menu::kNoItem) return true;
  for (int i = 0; i < menu.count(); ++i) {
    if (const plat::menu::Menu* popup = menu.sub_menu(i); popup && HasDefaultItem(*popup))
      return true;
  }
  return false;
}

}  // namespace

void VDataMultipleValue::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  if (GetValueCount() > 0) {
    // A menu already carrying the no-data item loses it, since this object does have values to
    // show.
    if (menu.position_of(kCommandNoData) >= 0) menu.remove(kCommandNoData, kByCommand);
    SetOrAppendCommand(menu, kCommandDisplayText, ids::kDataDisplayAll, ids::kDataDisplayAsText);
    if (!HasDefaultItem(menu)) menu.set_default(kCommandDisplayText);
    if (!HasOpenReport()) menu.enable(kCommandDisplayText, kByCommand | kGrayed);
  } else {
    SetOrAppendCommand(menu, kCommandNoData, ids::kDataNoData, ids::kDataNoData);
    menu.enable(kCommandNoData, kByCommand | kGrayed);
  }
  VDataUnmapped::BuildContextMenu(menu);
}

// Judged by index 0 alone; later values are not looked at.
bool VDataMultipleValue::HasValue() const { return GetValueAt(0).IsSet(); }

void VDataMultipleValue::AppendValue(std::unique_ptr<VType> value,
                                     std::unique_ptr<VType> deviation) {
  // count_ is one past the highest index set, so after a lone SetValueAt at index 4 the next value
  // goes to index 5.
  SetValueAt(count_, std::move(value), std::move(deviation));
}

void VDataMultipleValue::SetValueAt(int32_t index, std::unique_ptr<VType> value,
                                    std::unique_ptr<VType> deviation) {
  if (index < 0) throw std::invalid_argument("negative value index");
  const size_t at = static_cast<size_t>(index);
  // Setting index 3 of an empty object makes four slots; 0 to 2 stay null and count_ becomes 4.
  if (values_.size() <= at) values_.resize(at + 1);
  values_[at] = std::move(value);
  if (deviation) {
    has_deviations_ = true;
    // Deviations grow only when one is given, so this array can be shorter than values_.
    if (deviations_.size() <= at) deviations_.resize(at + 1);
    deviations_[at] = std::move(deviation);
  }
  if (index >= count_) count_ = index + 1;
}

// The reference points into this object or the registry; one into this object ends when its index
// is set again or the values are cleared.
const VType& VDataMultipleValue::GetValueAt(int32_t index) const {
  if (index >= 0 && index < count_ && static_cast<size_t>(index) < values_.size() &&
      values_[static_cast<size_t>(index)])
    return *values_[static_cast<size_t>(index)];
  return VTypeRegistry::Instance().GetNoValue();
}

const VType& VDataMultipleValue::GetDeviationAt(int32_t index) const {
  if (index < 0 || index >= count_ || static_cast<size_t>(index) >= values_.size() ||
      !values_[static_cast<size_t>(index)])
    return VTypeRegistry::Instance().GetNoValue();
  // Tested after the value itself, so an index without a value answers the no-value even when
  // deviations are ignored, and zero is given only beside a real value.
  if (GetIgnoreStdev()) return VTypeRegistry::Instance().GetZeroValue();
  if (static_cast<size_t>(index) >= deviations_.size())
    throw std::invalid_argument("deviation index past the deviations held");
  const auto& deviation = deviations_[static_cast<size_t>(index)];
  if (!deviation) return VTypeRegistry::Instance().GetNoValue();
  return *deviation;
}

// Brings both arrays to exactly count_ slots. With 5 values and 2 deviations held, the deviations
// gain three null slots, and GetDeviationAt(4) then answers the no-value instead of throwing.
void VDataMultipleValue::ResizeStorage() {
  values_.resize(static_cast<size_t>(count_));
  values_.shrink_to_fit();
  if (has_deviations_) {
    deviations_.resize(static_cast<size_t>(count_));
    deviations_.shrink_to_fit();
  }
}

// The stored flag is left as it is.
void VDataMultipleValue::ClearStoredValues() {
  values_.clear();
  deviations_.clear();
  count_ = 0;
  has_deviations_ = false;
}

VUnit* VDataMultipleValue::GetUnit() const {
  // The first set value speaks for the whole array; with none set the default unit is answered.
  for (int32_t i = 0; i < count_; ++i) {
    const VType& value = GetValueAt(i);
    if (value.IsSet()) return value.GetUnit();
  }
  return VUnitManager::GetDefaultUnit();
}

std::string VDataMultipleValue::GetDisplayText(bool with_name, bool with_unit) const {
  std::string text;
  if (with_name) {
    text = GetDisplayName();
    VUnit* unit = GetUnit();
    // The unit appears only together with the name, and the default unit is left out.
    if (with_unit && unit && unit != VUnitManager::GetDefaultUnit())
      text += " (" + unit->GetSymbol() + ")";
    text += ": ";
  }
  if (count_ == 0) return text + plat::res::load_string(resources::ids::kDataNoData);
  for (int32_t i = 0; i < count_; ++i) text += GetValueAt(i).AsVString(false).GetText() + " ";
  return text;
}

std::string VDataMultipleValue::GetDescription() const {
  // Enough for any 32-bit count: the longest, -2147483648, takes 11 characters and the terminator.
  char number[16];
  std::string text =
      plat::res::load_string(resources::ids::kDataObject) + ": " + VData::GetDescription();
  std::snprintf(number, sizeof number, "%d", count_);
  text += plat::res::load_string(resources::ids::kDataSamples) + ": " + number + "\r\n";
  if (has_deviations_) {
    std::snprintf(number, sizeof number, "%d", GetPopulation());
    text +=
        plat::res::load_string(resources::ids::kDataAveragedPopulation) + ": " + number + "\r\n";
  }
  return text;
}

// The flags and count come before the values because the reader needs them to know how many typed
// values follow. The head is written even when the values are not stored, so the count survives.
void VDataMultipleValue::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
  stream.WriteBool(stored_ ? 1 : 0);
  stream.WriteBool(has_deviations_ ? 1 : 0);
  stream.WriteInt(count_);
  if (!stored_) return;
  const VType& none = VTypeRegistry::Instance().GetNoValue();
  // Empty indices are written as the no-value so that every index has a record.
  for (int32_t i = 0; i < count_; ++i) {
    const size_t at = static_cast<size_t>(i);
    data_records::WriteTypedValue(stream, at < values_.size() && values_[at] ? *values_[at] : none);
  }
  if (!has_deviations_) return;
  // The size test covers a short array: with a count of 5 and 2 deviations, indices 2 to 4 are
  // written as the no-value.
  for (int32_t i = 0; i < count_; ++i) {
    const size_t at = static_cast<size_t>(i);
    data_records::WriteTypedValue(
        stream, at < deviations_.size() && deviations_[at] ? *deviations_[at] : none);
  }
}

void VDataMultipleValue::Read(VObjectStreamer& stream) {
  bool stored = true;
  bool has_deviations = false;
  int32_t count = 0;
  // The records of the current versions, as nearly every file holds them, are one run.
  if (!ReadCurrentHeadWith(stream, std::array<uint8_t, 1>{kRecordVersion}, stored, has_deviations,
                           count)) {
    // This path starts again at the version byte, so it relies on the failed attempt above leaving
    // the stream where the record begins.
    uint8_t version = 0;
    stream.ReadByte(version);
    if (version != kRecordVersion) stream.FailUnknownVersion(version);
    VData::Read(stream);
    stream.Read(stored, has_deviations, count);
  }
  ReadAfterHead(stream, stored, has_deviations, count);
}

void VDataMultipleValue::ReadAfterHead(VObjectStreamer& stream, bool stored, bool has_deviations,
                                       int32_t count) {
  // Checked before the stored flag, because count_ is kept either way and a negative one would
  // turn into a huge size when cast.
  if (count < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
  stored_ = stored;
  has_deviations_ = has_deviations;
  count_ = count;
  // Values held from before belong to no index of this record.
  values_.clear();
  deviations_.clear();
  // count_ stays as read although both arrays are empty; the getters here then answer the no-value
  // for each index.
  if (!stored_) return;
  // The storage grows with the values read, so that a count the record does not hold fails at
  // the end of the data instead of sizing an allocation.
  auto read_values = [&stream, count](std::vector<std::unique_ptr<VType>>& values) {
    // A count of 1000000 reserves 4096 slots; push_back makes the rest as values arrive.
    values.reserve(std::min<size_t>(static_cast<size_t>(count), kReserveLimit));
    for (int32_t i = 0; i < count; ++i) values.push_back(data_records::ReadTypedValue(stream));
  };
  read_values(values_);
  if (!has_deviations_) return;
  // Deviations follow after the last value, in the order Write puts them, and end up with one slot
  // for each index.
  read_values(deviations_);
}
