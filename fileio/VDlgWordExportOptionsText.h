#pragma once
// "Text Field Export Options" (dialog 286): whether one text field goes into the Word export of
// its report, whether its text is erased from the exported report, and where it goes (a
// location keyword). The caller fills the fields, runs the dialog and takes them back after OK.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class VDlgWordExportOptionsText {
 public:
  static constexpr uint32_t kTemplateId = 286;

  VDlgWordExportOptionsText() = default;
  virtual ~VDlgWordExportOptionsText() = default;

  bool m_export_to_word = true;
  bool m_erase_on_export = false;
  std::string m_export_location;

  // 1 for OK (the fields then hold what was entered), 2 for Cancel.
  virtual int DoModal();
};
