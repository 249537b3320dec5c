#pragma once
// "Print Setup" (dialog 1538), the File menu's print set-up (command 57606): the printer, the
// paper size and the orientation that printing uses. The printers are those the system's print
// spooler lists (its printcap), the default printer first; the choices stay with the application
// for the rest of the session (VValdrinApp::GetPrintSettings).
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "shell/VPrintSettings.h"

class VDlgPrintSetup : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 1538;

  explicit VDlgPrintSetup(plat::Handle parent = plat::kNullHandle);

  // Set before the dialog opens, read after OK. A printer that is not offered is replaced by the
  // first offered one.
  VPrintSettings m_settings;
  // The printers offered, in order; empty: only the entry that says there is none.
  std::vector<std::string> m_printers;

  // The printers the system's print spooler knows: the default printer (PRINTER, else LPDEST)
  // first, then the names of the printcap file in their order, each once.
  static std::vector<std::string> SystemPrinters(const std::string& printcap = "/etc/printcap");

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
};
