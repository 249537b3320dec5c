// The commands of the data bar's Links and Slides lists: locate a link in the text pane, take it
// again from the panes, let it set the time or not, copy it, and delete slides.

#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "platform/prompt/Prompt.h"
#include "resources/TextLinkResources.h"
#include "views/IReportDocument.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkRegister.h"
#include "views/VReportServices.h"

// Claims a command only while the list shows links. Paste further needs the Slides page and is
// refused in the viewer.
bool VTreeDialogbar::IsLinkListCommand(uint32_t id) const {
  if (!list_shows_links_) return false;
  switch (id) {
    case kCmdPasteSlide: {
      const VDataBarPages::STreeLinks* page = pages_.GetCurrent();
      return !viewer_ && page != nullptr && page->kind == VDataBarPages::kSlides;
    }
    case kCmdCopySlide:
    case kCmdDeleteSlides:
    case kCmdLocateLink:
    case kCmdCopyLink:
    case kCmdReplaceLink:
    case kCmdSlideSetsTime:
      return true;
    default:
      return false;
  }
}

bool VTreeDialogbar::ExecuteLinkListCommand(uint32_t id) {
  // Paste comes before the link lookup because it needs no selected row; an empty Slides list can
  // still take a slide.
  if (id == kCmdPasteSlide) {
    PasteSlide();
    return true;
  }
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  VHyperlinkRegister* hyperlinks = report != nullptr ? report->GetHyperlinkRegister() : nullptr;
  VHyperBase* link = FirstSelectedLink();
  // Without a register or a selected link the command counts as handled and does nothing.
  if (hyperlinks == nullptr || link == nullptr) return true;
  switch (id) {
    case kCmdLocateLink:
      report->LocateTextLink(link);
      break;
    case kCmdReplaceLink:
      link->UpdateSnapshot(true);
      break;
    case kCmdSlideSetsTime:
      // Flips the setting of the first selected link only, even when several rows are selected.
      link->SetRestoreTime(!link->GetRestoreTime());
      report->SetModified(1);
      break;
    case kCmdCopySlide:
    case kCmdCopyLink: {
      if (auto* hyperlink = dynamic_cast<VHyperlink*>(link))
        VReportServices::Get().SetClipboardHyperlink(hyperlink);
      break;
    }
    case kCmdDeleteSlides: {
      VDataBarPages::STreeLinks* page = pages_.GetCurrent();
      // Row data is used below as an index into the presentation list, so other pages are turned
      // away.
      if (page == nullptr || page->kind != VDataBarPages::kSlides) break;
      if (plat::prompt::message_box(resources::ids::kDeleteSlides, plat::prompt::kYesNo,
                                    plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes)
        break;
      const auto& entries = hyperlinks->GetPresentationList();
      // Collects the links before deleting any, since each removal would shift later indices: with
      // 1 and 3 chosen, removing 1 first would leave the link from 3 at 2.
      std::vector<const VHyperBase*> chosen;
      for (int32_t row : SelectedRows()) {
        const int32_t index = list_->GetItemData(row);
        if (index >= 0 && index < static_cast<int32_t>(entries.size()))
          chosen.push_back(entries[static_cast<size_t>(index)].get());
      }
      hyperlinks->DeleteFromPresentation(chosen);
      // Refills the list because the old rows still carry indices from before the deletion.
      FillLinkList();
      break;
    }
    default:
      return false;
  }
  return true;
}
