// Links and their places in the report's texts: showing every text with its fields' current
// values, finding a link's run in the text pane, and a link that opens another report.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataRTF.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VDlgLogResult.h"
#include "platform/dlg/CommonDialogs.h"
#include "platform/dlg/Dialog.h"
#include "platform/fw/CommandState.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/TextLinkResources.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VViewText.h"

namespace {

namespace ids = resources::ids;

// Whether the path lies in the folder. Names are compared as they are spelled: folders whose
// names differ only in case are two folders here, and a report in the other one would be stored
// as one beside this report, where the link would not find it.
bool StartsWithFolder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size() || path[folder.size()] != '/') return false;
  return path.compare(0, folder.size(), folder) == 0;
}

std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

void VValdrinViewerDoc::AddLinkCommands() {
  // "Last Error": what the last link followed could not bring back.
  on_command(kCommandLastError, [this](uint32_t) {
    VDlgLogResult dialog(last_messages_, path_name(), std::string());
    dialog.do_modal();
  });
  on_update(kCommandLastError,
            [this](plat::fw::CommandState& state) { state.enable(!last_messages_.empty()); });
  if (VPreferences::GetRole() != VPreferences::Role::kAuthoring) return;
  on_command(kCommandLinkToOtherReport, [this](uint32_t) { OnLinkToOtherReport(); });
  on_update(kCommandLinkToOtherReport, [](plat::fw::CommandState& state) { state.enable(true); });
}

void VValdrinViewerDoc::UpdateAllTextFields() {
  VDataRTF* own = GetReportTextData();
  VTreeNode* texts = own != nullptr ? own->GetParent() : nullptr;
  if (texts == nullptr) return;
  const plat::Handle focus = plat::ui::focus_window();
  // Showing a text may replace the pane of the one before: the texts are gathered first.
  std::vector<VRef<VDataRTF>> all;
  for (int32_t i = texts->GetDataCount() - 1; i >= 0; --i) {
    if (auto* text = dynamic_cast<VDataRTF*>(texts->GetData(i))) all.emplace_back(text);
  }
  for (const VRef<VDataRTF>& text : all) {
    AddTextData(text, true);
    UpdateTextFields();
  }
  if (focus != plat::kNullHandle && plat::ui::is_window(focus)) plat::ui::set_focus(focus);
}

bool VValdrinViewerDoc::LocateTextLink(VHyperBase* link) {
  VViewText* pane = GetTextView();
  if (link == nullptr || pane == nullptr || !pane->GetRichEditCtrl2()->has_window()) return false;
  VDataRTF* shown = pane->GetTextData();
  // The text that holds the link: the one of the pane's folder whose references name it.
  VTreeNode* folder = shown != nullptr ? shown->GetParent() : nullptr;
  if (folder != nullptr) {
    for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
      auto* text = dynamic_cast<VDataRTF*>(folder->GetData(i));
      if (text == nullptr || !text->GetReferences().contains(link->GetId())) continue;
      if (text != shown) {
        plat::prompt::message_box(ids::kLinkInOtherTextPane, {text->GetName(false)},
                                  plat::prompt::kOk, plat::prompt::kIconInformation);
        return false;
      }
      break;
    }
  }
  CRichEditCtrl2& control = *pane->GetRichEditCtrl2();
  if (VPanedWndFrame* frame = GetFrame()) frame->set_active_view(pane, true);
  plat::ui::set_focus(control.handle());
  const plat::richtext::CharRange range =
      control.GetHyperlinkRange(link->GetId(), link->GetAnchorStart(), link->GetAnchorEnd(), true);
  if (range.max <= range.min) {
    plat::prompt::message_box(ids::kCannotLocateLink, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
    return false;
  }
  link->SetAnchorRange(range.min, range.max);
  return true;
}

std::string VValdrinViewerDoc::MakeLinkedReportPath(const std::string& path) const {
  const std::string& folder = path_name();
  if (StartsWithFolder(path, folder)) return WithBackslashes(path.substr(folder.size()));
  const size_t cut = folder.find_last_of('/');
  if (cut != std::string::npos && cut > 0) {
    const std::string parent = folder.substr(0, cut);
    if (StartsWithFolder(path, parent)) return "\\.." + WithBackslashes(path.substr(parent.size()));
  }
  return path;
}

void VValdrinViewerDoc::OnLinkToOtherReport() {
  VPanedWndFrame* frame = GetFrame();
  auto* pane = frame != nullptr ? dynamic_cast<VViewText*>(frame->active_view()) : nullptr;
  if (pane == nullptr) {
    plat::prompt::message_box(ids::kHighlightLinkPosition);
    return;
  }
  std::unique_ptr<VHyperlink> link(pane->CreateHyperlink());
  auto* single = dynamic_cast<VHyperlinkSinglePane*>(link.get());
  if (single == nullptr) return;
  plat::dlg::FileDialog dialog(true, "dat", path_name() + "/*.dat",
                               plat::prompt::kFileHideReadOnly | plat::prompt::kFileMustExist,
                               plat::res::load_string(ids::kOtherReportFilter));
  if (dialog.do_modal() != plat::dlg::kIdOk || dialog.path().empty()) return;
  const std::string stored = MakeLinkedReportPath(dialog.path());
  // Named and placed in the text; a link the person does not name is dropped.
  if (!single->CheckName(std::string()) || !single->IsAdopted()) return;
  single->SetReportPath(stored);
  (void)link.release();
}
