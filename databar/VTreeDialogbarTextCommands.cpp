// The value list's commands on the report's text objects: "Insert RTF Text" shows each selected
// text in a text pane of the active report (the text joins the report's "Text Files" first);
// "New RTF Name" renames each selected text and its file, after a warning when links name it;
// "Create Copy" copies a text and its file under a new name.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "resources/strings/TextObjectStrings.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkRegister.h"
#include "views/VReportServices.h"

namespace {

// A file name alone: no folder in it, not "." or "..".
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." &&
         name != "..";
}

}  // namespace

bool VTreeDialogbar::IsTextCommand(uint32_t id) const {
  return (id == VData::kCommandInsertRtf || id == VData::kCommandNewRtfName ||
          id == VData::kCommandCreateCopy) &&
         !viewer_;
}

VDataRTF* VTreeDialogbar::DuplicateRTF(VDataRTF* text, bool show) {
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  if (text == nullptr || report == nullptr || text->IsTextHeld()) return text;
  const std::string folder = report->GetReportFolder();
  VDlgEnterText dialog;
  dialog.m_caption = plat::res::load_string(resources::ids::kTextCopyName);
  if (!show) dialog.m_prompt = plat::res::load_string(resources::ids::kTextCopyForLink);
  dialog.m_text = text->GetTitle();
  std::string name;
  for (;;) {
    if (dialog.DoModal() != plat::dlg::kIdOk) return text;
    name = dialog.m_text;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".rtf") != 0) name += ".rtf";
    // The copy lies beside the text, never over another file.
    if (IsPlainFileName(dialog.m_text) &&
        plat::files::copy_file(folder + "/" + plat::files::native_path(text->GetTitle()),
                               folder + "/" + name, false)) {
      break;
    }
    plat::prompt::message_box(resources::ids::kTextNameNotAllowed, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
  VTreeNode* owner = text->GetParent();
  if (owner == nullptr) return text;
  VRef<VDataRTF> copy = MakeRef<VDataRTF>();
  copy->SetName(name);
  copy->SetTitle(name);
  if (text->IsBackgroundColourSet()) copy->SetBackgroundColour(text->GetBackgroundColour());
  owner->AddData(copy.get());
  report->SetModified(1);
  if (show) {
    report->UpdateDataBar(owner, true);
    FillValueList(owner);
  }
  return copy.get();
}

bool VTreeDialogbar::ExecuteTextCommand(uint32_t id) {
  if (list_shows_links_) return false;
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  if (report == nullptr) return true;
  // The rows' objects first: showing or renaming a text refreshes the list.
  std::vector<VRef<VDataRTF>> texts;
  for (int32_t row : SelectedRows()) {
    if (auto* text = dynamic_cast<VDataRTF*>(cells_.GetCell(row, 0))) texts.emplace_back(text);
  }
  if (id == VData::kCommandInsertRtf) {
    for (const VRef<VDataRTF>& text : texts) report->AddTextData(text, true);
    return true;
  }
  if (id == VData::kCommandCreateCopy) {
    if (SelectedRows().size() == 1 && texts.size() == 1) DuplicateRTF(texts.front().get(), true);
    return true;
  }
  bool renamed = false;
  // Texts are named relative to their report's folder.
  std::error_code error;
  std::filesystem::current_path(report->GetReportFolder(), error);
  if (error) return true;
  for (const VRef<VDataRTF>& text : texts) {
    // Links name their texts by file: a renamed text is lost to them.
    std::vector<std::string> named;
    if (VHyperlinkRegister* hyperlinks = report->GetHyperlinkRegister())
      hyperlinks->CollectReferencedNames(named, ".rtf");
    const std::string title = text->GetTitle();
    if (std::find(named.begin(), named.end(), title) != named.end() &&
        plat::prompt::message_box(resources::ids::kTextRenameReferenced, plat::prompt::kYesNo,
                                  plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
      break;
    }
    if (text->RenameFile()) {
      renamed = true;
      report->SetModified(1);
    }
  }
  if (renamed) FillValueList(nullptr);
  return true;
}
