/*
 * Supplies a subject measurement's value on demand from the data-management control. GetValueAt
 * returns the held value if it is set; otherwise it queries the control, converts the text to base
 * units, checks it against the legal range that the preferences keep for the name, and stores the
 * result so that later calls skip the query. A step that fails stores nothing, and the next call
 * starts over. Read and Write handle the record, Read also in its older layout.
 */
#include "subjectmodel/VDataSubjectMeasurement.h"

#include <cstdio>
#include <cstdlib>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDouble.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/prompt/Prompt.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

std::string Fixed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// A value in base units shown in the range's unit.
double Shown(const SRange& range, double value) {
  // With offset 0 and scale 1000, a base value of 0.25 shows as 250; without a unit the value
  // shows as it is.
  return range.unit ? (value - range.unit->GetOffset()) * range.unit->GetScale() : value;
}

}  // namespace

VDataSubjectMeasurement::VDataSubjectMeasurement(const VDouble& value)
    : VDataParameter(value, VDouble()) {}

VDataSubjectMeasurement::~VDataSubjectMeasurement() = default;

VUnit* VDataSubjectMeasurement::GetUnit() const {
  // Reads the stored value through the base class, so that asking for the unit bypasses the fetch
  // in GetValueAt.
  const VType& value = VDataSingleValue::GetValueAt(0);
  if (VUnit* unit = value.GetUnit()) return unit;
  return VUnitManager::GetDefaultUnit();
}

const VType& VDataSubjectMeasurement::GetValueAt(int32_t) const {
  const VType& held = VDataSingleValue::GetValueAt(0);
  if (held.IsSet()) return held;
  IDataManagementControl* control = IDataManagementControl::Get();
  VTreeNode* parent = GetParent();
  if (!control || !parent) return held;
  const std::string node_file = parent->FindNodeFile();
  VTreeNode* subject = parent->FindSubjectNode(false);
  if (node_file.empty() || !subject) return held;

  const std::string name = GetDisplayName();
  VPreferences& preferences = VPreferences::Instance();
  SRange range = preferences.GetVariableRange(name);
  const std::string session = "SESSION";
  const DiscreteDataValue answer = control->GetDiscreteData(
      node_file, &session, "SUBJECT_MEASUREMENTS " + subject->GetDisplayName(), "", "$" + name);
  if (answer.kind != DiscreteDataValue::kText) return held;
  double value = std::strtod(answer.text.c_str(), nullptr);

  // Undoes Shown: with offset 0 and scale 1000 the text 250 becomes 0.25. This must happen before
  // the loop, whose limits are in base units.
  if (range.IsSet()) {
    // The text is in the range's unit; the value is held in base units.
    if (range.unit) value = value / range.unit->GetScale() + range.unit->GetOffset();
    // The limits themselves are legal. Only the range changes between rounds, so the loop ends
    // when an edited range covers the value or the editor returns an unset one.
    while (value < range.minimum || value > range.maximum) {
      plat::prompt::message_box(
          LoadMessageText(resources::ids::kMeasurementOutsideRange,
                          {name, Fixed(Shown(range, value)), Fixed(Shown(range, range.minimum)),
                           Fixed(Shown(range, range.maximum))}),
          plat::prompt::kOk, plat::prompt::kIconWarning);
      // The person edits the legal range; declining the editor ends the question, and the
      // measurement stays without a value rather than asking for ever.
      const SRange edited = VSubjectModelServices::Get().EditMeasurementRange(name, value);
      if (!edited.IsSet()) return held;
      range = edited;
    }
  }
  VUnit* unit =
      range.IsSet() && range.unit ? const_cast<VUnit*>(range.unit) : VUnitManager::GetDefaultUnit();
  auto* self = const_cast<VDataSubjectMeasurement*>(this);
  // The qualified call is needed: this class overrides SetValueAt with an empty body, which would
  // drop the value.
  self->VDataSingleValue::SetValueAt(0, std::make_unique<VDouble>(value, unit), nullptr);
  return VDataSingleValue::GetValueAt(0);
}

VRef<VDataBarElement> VDataSubjectMeasurement::CreateInstance() const {
  return MakeRef<VDataSubjectMeasurement>(VDouble());
}

void VDataSubjectMeasurement::Write(VObjectStreamer& stream) {
  stream.WriteByte(1);
  VDataParameter::Write(stream);
}

void VDataSubjectMeasurement::Read(VObjectStreamer& stream) {
  // Build 161 takes this branch and 160 the one below. The version byte stands on opposite sides
  // of the fields, so the two read orders cannot be merged.
  if (stream.GetBuildNumber() > kLastBuildWithOldRecord) {
    model_records::ReadVersion(stream, 1);
    VDataParameter::Read(stream);
    return;
  }
  VDataSingleValue::Read(stream);
  model_records::ReadVersion(stream, 1);
}
