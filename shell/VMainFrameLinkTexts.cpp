// The text objects that go with a hyperlink on the main frame's hyperlink clipboard: a link to a
// text pane shows its text only where that text is, so a copy offers to carry the texts it
// shows into the report it is pasted into.

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlink.h"
#include "views/VViewText.h"

void VMainFrame::StoreLinkTexts(VHyperlink& link, VValdrinViewerDoc& report) {
  text_buffers_.clear();
  text_names_.clear();
  text_typed_.clear();
  VDataRTF* own = report.GetReportTextData();
  for (VDataBarElement* element : link.GetLinkedData()) {
    auto* text = dynamic_cast<VDataRTF*>(element);
    if (text == nullptr || text == own) continue;
    const std::string name = text->GetName(false);
    const bool copy =
        plat::prompt::message_box(resources::ids::kShellCopyLinkText, {name}, plat::prompt::kYesNo,
                                  plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes;
    text_names_.push_back(text->IsTextHeld() ? text->GetTitle()
                                             : report.GetReportFolder() + "/" + text->GetTitle());
    text_typed_.emplace_back();
    if (!copy) {
      text_buffers_.emplace_back();
      continue;
    }
    // A pane that shows the text with typing not yet saved gives what it shows: a text held in
    // the report takes it into its record, one kept in a file of its own keeps its file as the
    // last save left it and the pane's text goes along with the link instead.
    for (plat::fw::View* view : report.views()) {
      auto* pane = dynamic_cast<VViewText*>(view);
      if (pane == nullptr || pane->GetTextData() != text || !pane->IsTextModified()) continue;
      if (text->IsTextHeld()) {
        pane->LoadSaveTextData(text, true, false, false);
      } else if (std::optional<std::string> rtf = pane->StreamOutRtf()) {
        text_typed_.back() = std::move(*rtf);
      }
      break;
    }
    std::ostringstream image(std::ios::binary);
    try {
      VObjectByteCounter counter(&report);
      text->Write(counter);
      VObjectStreamerIOStream stream(image, &report, nullptr, counter.GetCount(), std::string());
      text->Write(stream);
      stream.Flush();
    } catch (const VStreamError& error) {
      plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
      text_buffers_.emplace_back();
      continue;
    }
    text_buffers_.push_back(std::make_unique<std::string>(image.str()));
  }
}

void VMainFrame::RestoreLinkTexts(VValdrinViewerDoc& report) {
  // The report's own text makes its "Text Files" folder when it is missing.
  report.GetReportTextData();
  VTreeNode* root = report.GetRoot();
  VTreeNode* folder = root != nullptr ? root->FindNodeOfType(element_type::kTextFiles) : nullptr;
  if (folder == nullptr) return;
  for (size_t i = 0; i < text_buffers_.size() && i < text_names_.size(); ++i) {
    // A text the person did not copy changes nothing.
    if (!text_buffers_[i]) continue;
    VRef<VDataRTF> text = MakeRef<VDataRTF>();
    try {
      std::istringstream image(*text_buffers_[i], std::ios::binary);
      VObjectStreamerIOStream stream(image, &report, nullptr, std::string(), 0, 1);
      text->Read(stream);
    } catch (const VStreamError& error) {
      plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
      continue;
    }
    const std::string name = text->GetName(false);
    if (folder->FindData(name, false, false) != nullptr) {
      // An existing text of that name is never overwritten.
      plat::prompt::message_box(resources::ids::kShellLinkTextExists, {name}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      continue;
    }
    folder->AddData(text.get());
    if (!text->IsTextHeld()) {
      // The file comes along into the report folder, under its own name only: what its pane
      // showed at the copy, else the file as it lies in the report copied from.
      const std::string file = std::filesystem::path(text->GetTitle()).filename().string();
      const std::string& source = text_names_[i];
      const std::string target = report.GetReportFolder() + "/" + file;
      const std::string* typed =
          i < text_typed_.size() && !text_typed_[i].empty() ? &text_typed_[i] : nullptr;
      std::error_code same_error;
      // The report copied from keeps its file as its last save left it.
      const bool same = source == target || std::filesystem::equivalent(source, target, same_error);
      if (!file.empty() && file != "." && file != ".." && !same) {
        if (typed != nullptr) {
          plat::files::replace_file(target, *typed);
        } else if (plat::files::file_exists(source)) {
          plat::files::copy_file(source, target, true);
        }
      } else if (same && typed != nullptr) {
        // Pasted back into the report it was copied from (its text deleted there since): the
        // file keeps what the last save wrote, and the next save writes the typing the link
        // carried.
        report.CarryTextToSave(file, *typed);
      }
    }
  }
  report.UpdateDataBar(folder, true);
}
