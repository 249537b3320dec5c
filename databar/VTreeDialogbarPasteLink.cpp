// The data bar's "Paste link": the link the main frame keeps on its hyperlink clipboard joins
// the active report.

#include <memory>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "views/IReportDocument.h"
#include "views/VHyperlink.h"
#include "views/VReportServices.h"

namespace {}  // namespace

bool VTreeDialogbar::CanPasteLink() const {
  return VReportServices::Get().HasClipboardHyperlink() &&
         VReportServices::Get().GetActiveReport() != nullptr;
}

bool VTreeDialogbar::PasteLink() {
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  if (!VReportServices::Get().HasMainFrame() || report == nullptr) return false;
  std::unique_ptr<VHyperlink> link = VReportServices::Get().GetClipboardHyperlink(report);
  if (!link) return false;
  // Naming places the link under its own name (a fresh id in the text, or an entry of the
  // presentation); a link the register took is the register's.
  const std::string name = link->GetAnchorText();
  const bool named = link->CheckName(name);
  if (!named || !link->IsAdopted()) return false;
  (void)link.release();
  report->SetModified(1);
  return true;
}
