// The report's rich-text objects and text panes: finding and naming them, a new text pane, the
// text caret, the text fields' values, and a link to a place in the text.

#include <cstdlib>
#include <memory>
#include <string>

#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/RuntimeClass.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"

namespace {

VTreeNode* TextFilesOf(VTreeNode* root) {
  return root != nullptr ? root->FindNodeOfType(element_type::kTextFiles) : nullptr;
}

}  // namespace

void VValdrinViewerDoc::AddTextCommands() {
  on_command(kCommandAddTextPane, [this](uint32_t) { NewTextData(true); });
  on_update(kCommandAddTextPane, [](plat::fw::CommandState& state) { state.enable(true); });
  on_command(kCommandTextCaret, [this](uint32_t) { ShowTextCaret(!text_caret_shown_); });
  on_update(kCommandTextCaret, [this](plat::fw::CommandState& state) {
    state.enable(true);
    state.set_check(text_caret_shown_ ? 1 : 0);
  });
  on_command(kCommandUpdateFields, [this](uint32_t) {
    // The window that had the keyboard has it again afterwards.
    const plat::Handle focus = plat::ui::focus_window();
    UpdateTextFields();
    if (focus != plat::kNullHandle && plat::ui::is_window(focus)) plat::ui::set_focus(focus);
  });
  on_command(kCommandGlobalHyperlink, [this](uint32_t) { OnGlobalHyperlink(); });
  on_update(kCommandGlobalHyperlink, [this](plat::fw::CommandState& state) {
    state.enable(true);
    state.set_check(pending_layout_link_ ? 1 : 0);
  });
  on_command(kCommandCreateTextLink, [this](uint32_t) { OnCreateTextLink(); });
  on_update(kCommandCreateTextLink, [this](plat::fw::CommandState& state) {
    VPanedWndFrame* frame = GetFrame();
    state.enable(frame != nullptr && dynamic_cast<VViewText*>(frame->active_view()) != nullptr);
    state.set_check(pending_text_link_ ? 1 : 0);
  });
}

VDataRTF* VValdrinViewerDoc::FindTextData(const std::string& name) {
  if (VDataBarElement* found = FindData(name)) return dynamic_cast<VDataRTF*>(found);
  VTreeNode* texts = TextFilesOf(GetRoot());
  return texts != nullptr ? dynamic_cast<VDataRTF*>(texts->FindData(name, false, false)) : nullptr;
}

VViewText* VValdrinViewerDoc::GetTextView() const {
  VViewText* first = nullptr;
  VViewText* last_visible = nullptr;
  for (plat::fw::View* view : views()) {
    auto* text = dynamic_cast<VViewText*>(view);
    if (text == nullptr) continue;
    if (first == nullptr) first = text;
    if (text->has_window() && plat::ui::is_window_visible(text->handle())) last_visible = text;
  }
  return last_visible != nullptr ? last_visible : first;
}

std::string VValdrinViewerDoc::NextTextDataName() {
  VTreeNode* texts = TextFilesOf(GetRoot());
  if (texts == nullptr) return {};
  std::string prefix = VPreferences::Instance().text_pane_name;
  if (prefix.empty()) prefix = "Text Pane";
  long highest = 0;
  for (int32_t i = 0; i < texts->GetDataCount(); ++i) {
    const std::string name = texts->GetData(i)->GetName(false);
    const size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    const std::string stem = name.substr(0, dot);
    if (stem.compare(0, prefix.size(), prefix) != 0) continue;
    const long number = std::strtol(stem.c_str() + prefix.size(), nullptr, 10);
    if (number > highest) highest = number;
  }
  return prefix + " " + std::to_string(highest + 1) + ".rtf";
}

VDataRTF* VValdrinViewerDoc::AddTextData(VRef<VDataRTF> text, bool show) {
  VPanedWndFrame* frame = GetFrame();
  VTreeNode* texts = TextFilesOf(GetRoot());
  if (frame == nullptr || texts == nullptr || !text) return nullptr;
  VDataRTF* used = text.get();
  const std::string name = text->GetName(false);
  if (used != GetReportTextData()) {
    if (auto* existing = dynamic_cast<VDataRTF*>(texts->FindData(name, false, false))) {
      used = existing;
    } else {
      texts->AddData(used);
      UpdateDataBar(texts, true);
      SetModified(1);
    }
  }
  if (!show) return used;
  // A pane that shows the text already is shown as it is.
  for (plat::fw::View* view : views()) {
    if (auto* pane = dynamic_cast<VViewText*>(view); pane != nullptr && pane->GetTextData() == used)
      return used;
  }
  const plat::fw::RuntimeClass* pane_class = plat::fw::RuntimeClass::find("VViewText");
  plat::fw::CreateContext context;
  context.document = this;
  context.doc_template = doc_template();
  auto* pane = pane_class != nullptr
                   ? dynamic_cast<VViewText*>(frame->CreateView(*pane_class, &context))
                   : nullptr;
  if (pane == nullptr) return used;
  if (!frame->AddView(pane)) return used;
  // The pane is known by its text's name, apart from the report's own "Text Editor".
  pane->SetWindowTitle(name);
  pane->SetTextData(used);
  if (!pane->LoadSaveTextData(used, false, false, false)) {
    const std::string file = pane->GetUnreadableFile();
    if (!file.empty()) {
      // A file the pane cannot read is the person's text still: it is said, and left as it is;
      // "Last Error" gives the reason too.
      SetLastMessages(plat::res::format_string(resources::ids::kShellTextFileUnreadable, {file}));
      plat::prompt::message_box(resources::ids::kShellTextFileUnreadable, {file}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    } else {
      // A text without a file yet gets one with its empty text.
      pane->LoadSaveTextData(used, true, false, false);
    }
  }
  frame->set_active_view(pane, true);
  plat::ui::show_window(pane->handle(), plat::ui::sw::kShow);
  plat::ui::invalidate_rect(pane->handle(), nullptr, false);
  pane->SetModified(false);
  return used;
}

VDataRTF* VValdrinViewerDoc::NewTextData(bool show) {
  // The report's own text makes the "Text Files" folder when it is missing.
  VDataRTF* own = GetReportTextData();
  if (IsPresentationMode() && own != nullptr) {
    // In a presentation the text is kept inside the report's data.
    own->SetTextHeld(true);
    return AddTextData(VRef<VDataRTF>(own), show);
  }
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  const std::string name = NextTextDataName();
  if (name.empty()) return nullptr;
  text->SetName(name);
  text->SetTitle(name);
  return AddTextData(std::move(text), show);
}

void VValdrinViewerDoc::ShowTextCaret(bool show) {
  text_caret_shown_ = show;
  VViewText::SetCaretShownDefault(show);
  for (plat::fw::View* view : views()) {
    if (auto* text = dynamic_cast<VViewText*>(view)) text->ShowTextCaret(show);
  }
}

void VValdrinViewerDoc::OnGlobalHyperlink() {
  VValdrinApp* app = VValdrinApp::GetApp();
  VMainFrame* main = app != nullptr ? app->GetMainFrame() : nullptr;
  if (main != nullptr && main->GetArmedScript() >= 0) {
    // An armed script button takes the whole layout instead.
    main->AssignScriptHyperlink(nullptr);
    return;
  }
  if (GetTextView() == nullptr && !IsPresentationMode()) {
    // Without a text pane the layout waits for one; a second capture has nowhere to go.
    if (pending_layout_link_) {
      plat::prompt::message_box(resources::ids::kShellTextViewNeeded, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return;
    }
    pending_layout_link_ = std::make_unique<VHyperlinkPanedWnd>(this, false, false, false);
    return;
  }
  if (!pending_layout_link_) {
    pending_layout_link_ = std::make_unique<VHyperlinkPanedWnd>(this, false, false, false);
  }
  std::unique_ptr<VHyperlink> link = std::move(pending_layout_link_);
  if (link->CheckName(std::string()) && link->IsAdopted()) (void)link.release();
}

void VValdrinViewerDoc::OnCreateTextLink() {
  VPanedWndFrame* frame = GetFrame();
  auto* pane = frame != nullptr ? dynamic_cast<VViewText*>(frame->active_view()) : nullptr;
  if (pane == nullptr) return;
  if (!pending_text_link_) {
    // The first use keeps the text's place (its selection) as the link's target.
    pending_text_link_.reset(pane->CreateHyperlink());
    if (pane->has_window()) plat::ui::invalidate_rect(pane->handle(), nullptr, false);
    return;
  }
  // The second use places the link at the caret; one that is not placed goes.
  std::unique_ptr<VHyperlink> link = std::move(pending_text_link_);
  if (link->CheckName(std::string()) && link->IsAdopted()) (void)link.release();
}
