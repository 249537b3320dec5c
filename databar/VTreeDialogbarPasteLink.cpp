// The data bar's "Paste link": the link the main frame keeps on its hyperlink clipboard joins
// the active report.

#include <memory>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlink.h"

namespace {

VMainFrame* MainFrame() {
  VValdrinApp* app = VValdrinApp::GetApp();
  return app != nullptr ? app->GetMainFrame() : nullptr;
}

}  // namespace

bool VTreeDialogbar::CanPasteLink() const {
  VMainFrame* main = MainFrame();
  return main != nullptr && main->HasClipboardHyperlink() &&
         GetActiveFrameResource().GetActiveDocument() != nullptr;
}

bool VTreeDialogbar::PasteLink() {
  VMainFrame* main = MainFrame();
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (main == nullptr || report == nullptr) return false;
  std::unique_ptr<VHyperlink> link = main->GetClipboardHyperlink(report);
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
