// The value list's commands on the report's text objects: "Insert RTF Text" shows each selected
// text in a text pane of the active report (the text joins the report's "Text Files" first);
// "New RTF Name" renames each selected text and its file, after a warning when links name it.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VRef.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/TextObjectStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlinkRegister.h"

bool VTreeDialogbar::IsTextCommand(uint32_t id) const {
  return (id == VData::kCommandInsertRtf || id == VData::kCommandNewRtfName) && !viewer_;
}

bool VTreeDialogbar::ExecuteTextCommand(uint32_t id) {
  if (list_shows_links_) return false;
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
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
