#pragma once
// "About Valdrin" (dialog 100): the program's product name, file description, version, build
// number, company and legal texts from its version block, a line on the 3-D graphics, and the
// buttons "Tessark..." (the data-management control's own About box) and "About..." (the XML
// parser's). The About command shows the splash window's About form instead; this dialog is
// for callers that want a plain dialog.
//
// User-interface thread only.

#include <cstdint>

#include "platform/dlg/Dialog.h"

class VDlgAbout : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 100;
  static constexpr int32_t kProductNameControl = 1003;
  static constexpr int32_t kFileDescriptionControl = 1004;
  static constexpr int32_t kCompanyControl = 1005;
  static constexpr int32_t kLegalControl = 1006;
  static constexpr int32_t kVersionControl = 1007;
  static constexpr int32_t kBuildControl = 1008;
  static constexpr int32_t kGraphicsControl = 1136;
  static constexpr int32_t kTessarkAboutButton = 1170;
  static constexpr int32_t kParserAboutButton = 1171;

  explicit VDlgAbout(plat::Handle parent = plat::kNullHandle);

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
};

// The data-management control's own About box, when the program hosts a control.
void ShowDataManagementAbout();
