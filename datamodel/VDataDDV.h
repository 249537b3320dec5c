#pragma once
// A single value fetched from a field of the data-management database (a discrete data value):
// the section and field name it comes from and the path of the report-tree node whose database
// node file is asked. The value is the single value's; a report keeps the last value fetched.
//
// Record: the whole single-value record first, then version byte 2, section, field, tree-node
// path (version 2 only; versions 1 and 2 are read).
//
// User-interface thread only.

#include <string>

#include "datamodel/VDataSingleValue.h"

class VDataDDV : public VDataSingleValue {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  VDataDDV() = default;
  VDataDDV(std::string section, std::string field, std::string node_path);

  const std::string& GetSection() const { return section_; }
  const std::string& GetField() const { return field_; }
  const std::string& GetNodePath() const { return node_path_; }

  // The section, " - ", the field and CR LF.
  std::string GetDescription() const override;
  std::string GetClassName() const override { return "VDataDDV"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataDDV() override = default;

 private:
  std::string section_;
  std::string field_;
  std::string node_path_;
  std::string node_file_path_;  // resolved on demand, never stored
};
