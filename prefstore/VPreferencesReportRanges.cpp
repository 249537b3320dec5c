// The record a report carries with its own variable ranges and normalisation schemes, so that a
// packed report shows the same on a machine whose lists differ.

#include "foundation/VObjectStreamer.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnitManager.h"

namespace {

constexpr uint8_t kReportRangesRecordVersion = 2;
// Reports written by this build or earlier carry no range record.
constexpr uint16_t kLastBuildWithoutRecord = 140;

int32_t ReadCount(VObjectStreamer& stream) {
  int32_t count = 0;
  stream.ReadInt(count);
  if (count < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
  return count;
}

}  // namespace

void VPreferences::WriteReportRanges(VObjectStreamer& stream) const {
  // Unit records go through the unit manager, which must exist by now.
  VUnitManager::Instance();
  stream.WriteByte(kReportRangesRecordVersion);
  stream.WriteInt(static_cast<int32_t>(var_ranges_.size()));
  for (const auto& entry : var_ranges_) {
    stream.WriteString(entry->default_graph_title);
    stream.WriteString(entry->component_description);
    stream.WriteString(entry->name);
    stream.WriteString(entry->pos_neg);
    entry->range.Write(stream);
    stream.WriteBool(entry->subject_measurement);
  }
  stream.WriteInt(static_cast<int32_t>(norm_schemes_.size()));
  stream.WriteString(default_norm_scheme);
  for (const auto& scheme : norm_schemes_) {
    stream.WriteUInt(scheme->default_colour);
    stream.WriteUInt(static_cast<uint32_t>(scheme->end_event));
    stream.WriteUInt(scheme->left_colour);
    stream.WriteString(scheme->name);
    stream.WriteString(scheme->next_cycle);
    stream.WriteUInt(scheme->right_colour);
    stream.WriteUInt(static_cast<uint32_t>(scheme->start_event));
  }
}

void VPreferences::ReadReportRanges(VObjectStreamer& stream) {
  if (stream.GetBuildNumber() <= kLastBuildWithoutRecord) return;
  VUnitManager::Instance();
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kReportRangesRecordVersion) stream.FailUnknownVersion(version);

  // The whole record is read before anything is taken, so a damaged one changes nothing.
  std::vector<std::unique_ptr<SVarRange>> ranges;
  const int32_t range_count = ReadCount(stream);
  for (int32_t i = 0; i < range_count; ++i) {
    auto entry = std::make_unique<SVarRange>();
    stream.ReadString(entry->default_graph_title);
    stream.ReadString(entry->component_description);
    stream.ReadString(entry->name);
    stream.ReadString(entry->pos_neg);
    entry->range.Read(stream);
    entry->subject_measurement = 0;
    if (version >= 2) stream.ReadBool(entry->subject_measurement);
    ranges.push_back(std::move(entry));
  }
  std::vector<std::unique_ptr<SNormInfo>> schemes;
  const int32_t scheme_count = ReadCount(stream);
  std::string current_name;
  stream.ReadString(current_name);
  for (int32_t i = 0; i < scheme_count; ++i) {
    auto scheme = std::make_unique<SNormInfo>();
    uint32_t end_event = 0;
    uint32_t start_event = 0;
    stream.ReadUInt(scheme->default_colour);
    stream.ReadUInt(end_event);
    stream.ReadUInt(scheme->left_colour);
    stream.ReadString(scheme->name);
    stream.ReadString(scheme->next_cycle);
    stream.ReadUInt(scheme->right_colour);
    stream.ReadUInt(start_event);
    scheme->end_event = static_cast<int32_t>(end_event);
    scheme->start_event = static_cast<int32_t>(start_event);
    schemes.push_back(std::move(scheme));
  }

  // The program's own lists win over the report's; only empty ones take the report's.
  if (var_ranges_.empty()) var_ranges_ = std::move(ranges);
  default_norm_scheme = current_name;
  if (norm_schemes_.empty()) norm_schemes_ = std::move(schemes);
  SelectCurrentNormScheme();
}
