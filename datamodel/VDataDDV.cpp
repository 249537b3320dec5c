/*
 * Keeps one field of the data-management database as a single value, together with the section,
 * field and tree-node path needed to ask for it again. The constructor and Read both end in
 * Refresh, which settles on a node file, asks the control for the field and lets MakeValue turn
 * the answer into the stored value. The node file path is worked out again after each read and is
 * not part of the record.
 */
#include "datamodel/VDataDDV.h"

#include "datamodel/DiscreteDataValue.h"
#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VInterface.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/DatamodelStrings.h"
#include "units/VUnitManager.h"

namespace {}  // namespace

VDataDDV::VDataDDV(std::string section, std::string field, std::string node_path)
    : section_(std::move(section)), field_(std::move(field)), node_path_(std::move(node_path)) {
  Refresh(true);
  SetName(field_);
}

VRef<VDataBarElement> VDataDDV::CreateInstance() const { return MakeRef<VDataDDV>(); }

VTreeNode* VDataDDV::FindNamedNode() const {
  if (node_path_.empty()) return nullptr;
  return dynamic_cast<VTreeNode*>(VDataModelServices::Get().FindApplicationData(node_path_));
}

std::string VDataDDV::GetDescription() const {
  std::string text = section_ + " - " + field_ + "\r\n";
  if (VTreeNode* node = FindNamedNode()) text += node->GetDisplayName() + "\r\n";
  return text;
}

std::unique_ptr<VType> VDataDDV::MakeValue(const DiscreteDataValue& answer,
                                           bool show_warning) const {
  if (answer.IsMissing()) {
    if (show_warning) {
      plat::prompt::message_box(resources::ids::kDocNoDataInField, {field_}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
    // The placeholder is stored as an ordinary string value: section "Subject" and field "Height"
    // give "<Subject//Height>".
    return std::make_unique<VString>("<" + section_ + "//" + field_ + ">");
  }
  if (answer.IsInteger()) {
    return std::make_unique<VInteger>(static_cast<int32_t>(answer.integer),
                                      VUnitManager::GetDefaultUnit());
  }
  if (answer.IsReal())
    return std::make_unique<VDouble>(answer.real, VUnitManager::GetDefaultUnit());
  return std::make_unique<VString>(answer.text);
}

void VDataDDV::Refresh(bool show_warning) {
  IDataManagementControl* control = IDataManagementControl::Get();
  if (!control) return;
  if (VTreeNode* node = FindNamedNode()) {
    node_file_path_ = node->FindNodeFile();
    // A field that has its folder's value, the folder's node file gone since (its node deleted
    // from the database), keeps that value: the active node's would stand in for another node's.
    if (node_file_path_.empty() && HasValues()) {
      if (show_warning) {
        plat::prompt::message_box(resources::ids::kDocNoDataInField, {field_}, plat::prompt::kOk,
                                  plat::prompt::kIconWarning);
      }
      return;
    }
  }
  // Only an empty path falls back to the active node. Without a named folder, a path found by an
  // earlier Refresh stays in use, so activating another node later does not redirect this object.
  if (node_file_path_.empty()) node_file_path_ = control->GetTNFNodePath(control->GetActiveNode());

  // An empty node file is not asked: the answer is then no value.
  const DiscreteDataValue answer =
      node_file_path_.empty()
          ? DiscreteDataValue::Empty()
          : control->GetDiscreteData(node_file_path_, nullptr, section_, "DISPLAY", field_);
  SetValueAt(0, MakeValue(answer, show_warning), nullptr);
  SetPopulation(1);
}

void VDataDDV::Write(VObjectStreamer& stream) {
  VDataSingleValue::Write(stream);
  stream.WriteByte(kOwnRecordVersion);
  stream.WriteString(section_);
  stream.WriteString(field_);
  stream.WriteString(node_path_);
}

void VDataDDV::Read(VObjectStreamer& stream) {
  // The base record brings back the last fetched value, which remains when Refresh below finds no
  // control.
  VDataSingleValue::Read(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  stream.ReadString(section_);
  stream.ReadString(field_);
  // A version 1 record has no path, so the old one is cleared here rather than left over from
  // before the read.
  node_path_.clear();
  if (version >= 2) stream.ReadString(node_path_);
  // Refresh keeps a path that is not empty, so one left here could be asked for the newly read
  // field.
  node_file_path_.clear();
  Refresh(false);
}
