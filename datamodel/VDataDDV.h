#pragma once
// A single value fetched from a field of the data-management database (a discrete data value):
// the section and field name it comes from and the path of the report-tree node whose database
// node file is asked. The value is the single value's; a report keeps the last value fetched,
// and the authoring program fetches it again whenever the report is read. Without a
// data-management control (the viewer) the stored value stays.
//
// Record: the whole single-value record first, then version byte 2, section, field, tree-node
// path (version 2 only; versions 1 and 2 are read).
//
// User-interface thread only.

#include <string>

#include "datamodel/VDataSingleValue.h"

struct DiscreteDataValue;

class VDataDDV : public VDataSingleValue {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  VDataDDV() = default;
  // Fetches the value at once (warning when the field is empty) and takes the field's name.
  VDataDDV(std::string section, std::string field, std::string node_path);

  const std::string& GetSection() const { return section_; }
  const std::string& GetField() const { return field_; }
  const std::string& GetNodePath() const { return node_path_; }
  // The node file last asked; never stored.
  const std::string& GetNodeFilePath() const { return node_file_path_; }

  // Fetches the field's value from the data-management control into the object: a number as
  // an integer or a double, any other answer as its text, and a field without a value as the
  // placeholder "<section//field>" (with a warning when asked). Without a control nothing
  // changes.
  void Refresh(bool show_warning);

  // The section, " - ", the field and CR LF; then the node's name and CR LF when the tree-node
  // path names a folder.
  std::string GetDescription() const override;
  std::string GetClassName() const override { return "VDataDDV"; }
  VRef<VDataBarElement> CreateInstance() const override;
  // Reads the records, then fetches the current value without warnings.
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataDDV() override = default;

 private:
  // The folder the tree-node path names, or null.
  VTreeNode* FindNamedNode() const;
  std::unique_ptr<VType> MakeValue(const DiscreteDataValue& answer, bool show_warning) const;

  std::string section_;
  std::string field_;
  std::string node_path_;
  std::string node_file_path_;  // resolved on demand, never stored
};
