#pragma once
// A web page or other multimedia document of the report; its display name is the document's
// path, stored relative to the report folder and found again (without a warning) when read.
//
// Record (version 1): version byte, the data record (VData).
//
// User-interface thread only.

#include <string>

#include "datamodel/VDataMapped.h"

class VDataHTML : public VDataMapped {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  VDataHTML() = default;

  // The document's path, for the HTML view.
  std::string GetDocumentName() const { return GetDisplayName(); }

  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  // Insert the document (greyed with several selected).
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataHTML"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataHTML() override = default;
};
