// The data bar's "Paste link" and the Slides list's "Paste": the link the main frame keeps on
// its hyperlink clipboard joins the active report.

#include <memory>
#include <string>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "platform/dlg/Dialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "resources/strings/SlidePasteStrings.h"
#include "views/IReportDocument.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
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

bool VTreeDialogbar::PasteSlide() {
  VReportServices& services = VReportServices::Get();
  IReportDocument* report = services.GetActiveReport();
  VHyperlinkRegister* hyperlinks = report != nullptr ? report->GetHyperlinkRegister() : nullptr;
  if (!services.HasMainFrame() || hyperlinks == nullptr) return false;
  // The slide chosen, before anything refills the list: rebuilding the link may show the
  // report's data page (texts copied with it join the report).
  const int32_t slides_tab = pages_.GetCurrent() != nullptr ? pages_.GetCurrent()->tab : -1;
  int32_t before = -1;
  const std::vector<int32_t> rows = SelectedRows();
  if (!rows.empty() && list_) before = list_->GetItemData(rows.front());
  std::unique_ptr<VHyperlink> link = services.GetClipboardHyperlink(report);
  const auto back_to_slides = [this, slides_tab, report] {
    if (slides_tab >= 0) pages_.OnTabClicked(slides_tab, report);
  };
  if (!link) return false;
  if (dynamic_cast<VHyperlinkPanedWnd*>(link.get()) == nullptr) {
    back_to_slides();
    plat::prompt::message_box(resources::ids::kSlidePasteNotGlobal, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return false;
  }
  VDlgEnterText dialog;
  dialog.m_caption = plat::res::load_string(resources::ids::kSlidePasteTitle);
  dialog.m_text = link->GetAnchorText();
  // Cancel lets the rebuilt link go.
  const bool named = dialog.DoModal() == plat::dlg::kIdOk;
  back_to_slides();
  if (!named) return false;
  hyperlinks->InsertIntoPresentation(std::move(link), dialog.m_text, before);
  report->SetModified(1);
  FillLinkList();
  return true;
}
