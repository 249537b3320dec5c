// The text view's side of the links anchored in its text: placing them, keeping the register in
// step through the editing commands, following a clicked link and the link commands.

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "platform/fw/FrameWnd.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "resources/TextViewResources.h"
#include "views/CRichEditCtrl2.h"
#include "views/IReportDocument.h"
#include "views/VDlgProperties.h"
#include "views/VFormatBar.h"
#include "views/VHyperBase.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkRegister.h"
#include "views/VMenu.h"
#include "views/VReportServices.h"
#include "views/VViewText.h"

namespace em = plat::richtext::em;
namespace en = plat::richtext::en;
namespace ids = resources::ids;
namespace ui = plat::ui;
using plat::richtext::CharFormat2;
using plat::richtext::CharRange;

namespace {

constexpr const char* kRichTextClipboardFormat = "Rich Text Format";

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// A step of a text pane's own history, among the report's edits: Undo and Redo take it in the
// text when it is the text's next step, and do nothing once the pane has gone or the text's
// history no longer has it. The step was made before it joined the report, so its first
// performing, which the stack does on a push, finds it on the undo side and does nothing.
class VOperationTextStep : public VOperation {
 public:
  VOperationTextStep(std::shared_ptr<VViewText*> view, uint32_t number)
      : view_(std::move(view)), number_(number) {}
  void Redo() override {
    if (*view_ != nullptr) (*view_)->RedoTextStep(number_);
  }
  void Undo() override {
    if (*view_ != nullptr) (*view_)->UndoTextStep(number_);
  }
  bool CanUndoNow() const override {
    return *view_ != nullptr && (*view_)->IsNextTextStep(number_, false);
  }
  bool CanRedoNow() const override {
    return *view_ != nullptr && (*view_)->IsNextTextStep(number_, true);
  }

 private:
  std::shared_ptr<VViewText*> view_;
  uint32_t number_;
};

// The rich text a text pane last put on the clipboard with Copy or Cut, and the folder of the
// report it came from: the link marks of that text are the links of that report.
struct SCopiedText {
  std::string report_folder;
  std::vector<uint8_t> rtf;
};

SCopiedText& LastCopiedText() {
  static SCopiedText copied;
  return copied;
}

std::vector<uint8_t> ClipboardRichText(plat::Handle owner) {
  std::vector<uint8_t> bytes;
  if (!ui::open_clipboard(owner)) return bytes;
  ui::ClipboardData data =
      ui::get_clipboard_data(ui::register_clipboard_format(kRichTextClipboardFormat));
  ui::close_clipboard();
  if (auto* held = std::get_if<std::vector<uint8_t>>(&data)) bytes = std::move(*held);
  return bytes;
}

// The link ids of the register's text list.
std::set<uint32_t> RegisteredIds(const VHyperlinkRegister& hyperlinks) {
  std::set<uint32_t> ids;
  for (const std::unique_ptr<VHyperBase>& object : hyperlinks.GetTextList()) {
    ids.insert(object->GetId());
  }
  return ids;
}

}  // namespace

// ---------------------------------------------------------------- placing links

bool VViewText::HasNonBlankSelection() {
  if (!control_->has_window()) return false;
  const CharRange selection = control_->GetSel();
  return selection.max > selection.min && !IsBlank(control_->GetSelText());
}

std::string VViewText::GetNonBlankSelection() {
  return HasNonBlankSelection() ? control_->GetSelText() : std::string();
}

bool VViewText::CheckHyperlinkInsertion() {
  if (!control_->has_window()) return false;
  control_->LockRedraw();
  const bool can = control_->CanInsertHyperlink();
  control_->UnlockRedraw();
  if (can) return true;
  plat::prompt::message_box(HasNonBlankSelection() ? ids::kLinkInSelection : ids::kCursorInsideLink,
                            plat::prompt::kOk, plat::prompt::kIconWarning);
  return false;
}

void VViewText::InsertHyperlinkText(const std::string& text, uint32_t id, int32_t kind,
                                    int32_t& start, int32_t& end) {
  start = end = 0;
  if (!control_->has_window()) return;
  // A link or field placed right after another link keeps apart from it.
  control_->LeaveHyperlinkAtCaret();
  const CharFormat2 insertion = control_->GetSelectionCharFormat();
  CharRange selection = control_->GetSel();
  if (selection.min == 0) {
    // A link never starts the text (its first character would lose the mark when the links are
    // next collected, and a field's new value would follow that character): a blank goes first.
    control_->SetSel(0, 0);
    control_->send(em::kReplaceSel, 1, reinterpret_cast<ui::LParam>(" "));
    selection = {selection.min + 1, selection.max + 1};
    control_->SetSel(selection.min, selection.max);
  }
  start = selection.min;
  end = selection.max;
  if (!text.empty() || selection.min == selection.max) {
    control_->send(em::kReplaceSel, 1, reinterpret_cast<ui::LParam>(text.c_str()));
    end = control_->GetSel().max;
  }
  control_->MarkHyperlink(start, end, id, kind);
  control_->SetSel(end, end);
  // Typing after the link does not extend it.
  if (end == control_->GetTextLength()) {
    control_->SetSel(end, end + 1);
    control_->SetSelectionCharFormat(insertion);
    control_->SetSel(end, end);
  }
  control_->SetSelectionCharFormat(insertion);
  ui::invalidate_rect(control_->handle(), nullptr, false);
  if (plat::fw::FrameWnd* frame = parent_frame()) frame->set_active_view(this);
  // The person goes on writing after the link.
  ui::set_focus(control_->handle());
}

void VViewText::ApplyHyperlinkFormats(const std::map<uint32_t, std::string>* texts,
                                      bool keep_history) {
  if (!control_->has_window()) return;
  const CharRange selection = control_->GetSel();
  // Marking links again is no change of the text the person made; fields that take new texts
  // change what the text's file must hold, though.
  const bool modified = control_->GetModify();
  const std::string before = texts != nullptr ? ui::window_text(control_->handle()) : std::string();
  VHyperlinkRegister* hyperlinks = GetRegister();
  if (hyperlinks != nullptr) {
    const std::set<uint32_t> keep = RegisteredIds(*hyperlinks);
    control_->ApplyHyperlinkFormats(&keep, 0, -1, texts);
  }
  if (texts != nullptr && ui::window_text(control_->handle()) != before) fields_changed_ = true;
  if (!keep_history) control_->send(em::kEmptyUndoBuffer);
  control_->SetSel(selection.min, selection.max);
  control_->SetModify(modified);
}

void VViewText::UpdateHyperlinks() {
  if (text_data_ == nullptr || !control_->has_window()) return;
  control_->LockRedraw();
  const bool modified = control_->GetModify();
  const CharRange selection = control_->GetSel();
  const CharFormat2 insertion = control_->GetSelectionCharFormat();
  if (CRichEditCtrl2::services().progress_begin) {
    CRichEditCtrl2::services().progress_begin(ids::kUpdatingHyperlinks);
  }
  text_data_->ClearReferences();
  HyperlinkRangeMap links;
  control_->CollectHyperlinkRanges(links, 0, -1, true);
  if (VHyperlinkRegister* hyperlinks = GetRegister()) {
    std::map<uint32_t, VHyperlinkRegister::TextRange> ranges;
    for (const auto& [id, range] : links) ranges[id] = {range.start, range.end, range.text};
    hyperlinks->ApplyTextRanges(ranges);
  }
  for (const auto& [id, range] : links) text_data_->AddReference(id);
  if (CRichEditCtrl2::services().progress_end) CRichEditCtrl2::services().progress_end();
  control_->SetSel(selection.min, selection.max);
  if (selection.min == selection.max) control_->SetSelectionCharFormat(insertion);
  control_->SetModify(modified);
  control_->UnlockRedraw();
  ui::invalidate_rect(control_->handle(), nullptr, false);
}

void VViewText::RemoveHyperlinks(const std::set<uint32_t>& ids, bool keep_for_paste) {
  VHyperlinkRegister* hyperlinks = GetRegister();
  if (hyperlinks == nullptr) return;
  bool removed = false;
  for (uint32_t id : ids) {
    VHyperBase* object = hyperlinks->FindInTextById(id);
    if (object == nullptr) continue;
    std::unique_ptr<VHyperBase> taken = hyperlinks->RemoveFromText(object);
    if (!taken) continue;
    // Out of the register, the link leaves the history too and forgets the report, which may
    // go before the pane does; putting it back gives it the report again.
    hyperlinks->Remove(taken.get());
    taken->SetDocument(nullptr);
    deleted_links_[id] = std::move(taken);
    if (keep_for_paste) cut_links_.push_back(id);
    removed = true;
  }
  if (removed) GetReport()->RefreshDataBarList();
}

// ---------------------------------------------------------------- editing with links

void VViewText::OnCopy() {
  if (!control_->has_window()) return;
  // Links cut earlier stay deleted; Undo can still bring them back.
  cut_links_.clear();
  if (control_->SelectionSplitsHyperlink()) {
    plat::prompt::message_box(ids::kSelectionSplitsLink, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  control_->send(ui::msg::kCopy);
  RememberCopiedText();
  if (IReportDocument* report = GetReport()) report->CopyHyperlink(0);
}

void VViewText::RememberCopiedText() {
  IReportDocument* report = GetReport();
  LastCopiedText() = {report != nullptr ? report->GetReportFolder() : std::string(),
                      ClipboardRichText(control_->handle())};
}

bool VViewText::ClipboardFromAnotherReport() {
  IReportDocument* report = GetReport();
  const SCopiedText& copied = LastCopiedText();
  if (report == nullptr || copied.rtf.empty() || copied.report_folder == report->GetReportFolder())
    return false;
  return ClipboardRichText(control_->handle()) == copied.rtf;
}

void VViewText::OnCut() {
  if (!control_->has_window()) return;
  if (control_->SelectionSplitsHyperlink()) {
    plat::prompt::message_box(ids::kSelectionSplitsLink, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  cut_links_.clear();
  std::set<uint32_t> inside;
  control_->CollectDeletedHyperlinks(inside, false, false);
  RemoveHyperlinks(inside, true);
  control_->send(ui::msg::kCut);
  RememberCopiedText();
}

void VViewText::OnPaste() {
  if (!control_->has_window()) return;
  if (control_->SelectionSplitsHyperlink()) {
    plat::prompt::message_box(ids::kSelectionSplitsLink, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  IReportDocument* report = GetReport();
  VHyperlinkRegister* hyperlinks = GetRegister();
  bool restored = false;
  std::set<uint32_t> keep;
  // Text of another report carries that report's link numbers, which name other links here (or
  // none): it is pasted as text, and the links cut here are not on the clipboard any more.
  const bool foreign = ClipboardFromAnotherReport();
  if (foreign) cut_links_.clear();
  if (hyperlinks != nullptr && !foreign) {
    for (uint32_t id : cut_links_) {
      auto found = deleted_links_.find(id);
      if (found == deleted_links_.end() || !found->second) continue;
      if (hyperlinks->FindInText(found->second.get()) < 0) {
        hyperlinks->AddToText(std::move(found->second), false);
        restored = true;
      }
      deleted_links_.erase(found);
    }
    cut_links_.clear();
    keep = RegisteredIds(*hyperlinks);
  }
  const uint32_t clipboard_link = VReportServices::Get().GetClipboardHyperlinkId();
  // Text pasted right after a link (that ends the text or the paragraph) is the person's own,
  // as typed text is: it does not take the link's marks.
  control_->LeaveHyperlinkAtCaret();
  const CharRange before = control_->GetSel();
  if (foreign) {
    control_->PasteWithoutHyperlinks(clipboard_link);
  } else {
    control_->PasteKeepingHyperlinks(hyperlinks != nullptr ? &keep : nullptr, clipboard_link);
  }
  const CharRange pasted = control_->GetSel();
  const uint32_t at_caret = control_->GetHyperlinkIdAtSelection();
  if (at_caret != 0 && report != nullptr && at_caret == clipboard_link) {
    // A copied link pasted: the pasted characters become a new link of their own.
    const CharRange run = control_->GetSel();
    if (const uint32_t copy = report->PasteHyperlink(clipboard_link); copy != 0) {
      CharFormat2 format;
      format.mask = plat::richtext::cfm::kLcid;
      format.lcid = copy;
      control_->SetSel(run.min, run.max);
      control_->SetSelectionCharFormat(format);
    }
  }
  if (hyperlinks != nullptr) {
    restored = SeparatePastedLinks(*hyperlinks, before.min, pasted.max) || restored;
  }
  control_->SetSel(pasted.max, pasted.max);
  ui::invalidate_rect(control_->handle(), nullptr, false);
  if (restored && report != nullptr) report->RefreshDataBarList();
}

bool VViewText::SeparatePastedLinks(VHyperlinkRegister& hyperlinks, int32_t start, int32_t end) {
  if (end <= start) return false;
  HyperlinkRangeMap pasted;
  control_->CollectHyperlinkRanges(pasted, start, end, false);
  std::set<uint32_t> elsewhere;
  control_->CollectHyperlinkIds(elsewhere, 0, start);
  control_->CollectHyperlinkIds(elsewhere, end, -1);
  bool added = false;
  for (const auto& [id, range] : pasted) {
    // A run that reaches out of the pasted text is the link that was there already.
    if (range.start < start || range.end > end || elsewhere.count(id) == 0) continue;
    // Text copied with its link, or a cut link pasted once more: the link stands elsewhere in
    // the text already, and this run becomes a link of its own (two runs of one link would both
    // be lost with either of them).
    const uint32_t copy = hyperlinks.AddCopyToText(id);
    CharFormat2 format;
    format.mask = plat::richtext::cfm::kLcid;
    format.lcid = copy;
    if (copy == 0) format = control_->UnlinkedFormat();
    control_->SetSel(range.start, range.end);
    control_->SetSelectionCharFormat(format);
    added = added || copy != 0;
  }
  return added;
}

void VViewText::OnDelete() {
  if (!control_->has_window()) return;
  std::set<uint32_t> inside;
  control_->CollectDeletedHyperlinks(inside, false, false);
  RemoveHyperlinks(inside, false);
  control_->send(em::kReplaceSel, 1, reinterpret_cast<ui::LParam>(""));
}

void VViewText::OnDeletionKey(uint32_t key) {
  if (!control_->has_window()) return;
  std::set<uint32_t> removed;
  control_->CollectDeletedHyperlinks(removed, key == 0x2E, key == 0x08);
  RemoveHyperlinks(removed, false);
}

void VViewText::OnUndo() {
  if (VOperationStack* stack = GetOperationStack()) return stack->Undo();
  if (control_->has_window()) MoveThroughTextHistory(control_->GetUndoNumber(false), false);
}

void VViewText::OnRedo() {
  if (VOperationStack* stack = GetOperationStack()) return stack->Redo();
  if (control_->has_window()) MoveThroughTextHistory(control_->GetUndoNumber(true), true);
}

bool VViewText::IsNextTextStep(uint32_t number, bool redo) {
  return control_->has_window() && number != 0 && control_->GetUndoNumber(redo) == number;
}

bool VViewText::UndoTextStep(uint32_t number) { return MoveThroughTextHistory(number, false); }

bool VViewText::RedoTextStep(uint32_t number) { return MoveThroughTextHistory(number, true); }

void VViewText::OnTextUndoStep(uint32_t number) {
  if (VOperationStack* stack = GetOperationStack()) {
    stack->Push(std::make_unique<VOperationTextStep>(alive_, number));
  }
}

bool VViewText::MoveThroughTextHistory(uint32_t number, bool redo) {
  // A step the text no longer has (its history was emptied when fields were brought up to date
  // or another text was loaded) is not taken, nor one that is not next.
  if (!IsNextTextStep(number, redo)) {
    return false;
  }
  const std::set<uint32_t> before = LinksInText();
  control_->send(redo ? em::kRedo : em::kUndo);
  PullTextIntoPane();
  const std::set<uint32_t> after = LinksInText();
  // The links whose characters went leave the register for the view's deleted links, from
  // which the step back brings them again.
  std::set<uint32_t> gone;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::inserter(gone, gone.end()));
  if (!gone.empty()) RemoveHyperlinks(gone, false);
  VHyperlinkRegister* hyperlinks = GetRegister();
  if (hyperlinks == nullptr) return true;
  bool restored = false;
  for (uint32_t id : after) {
    auto link = deleted_links_.find(id);
    if (link == deleted_links_.end()) continue;
    if (link->second) hyperlinks->AddToText(std::move(link->second), false);
    deleted_links_.erase(link);
    cut_links_.erase(std::remove(cut_links_.begin(), cut_links_.end(), id), cut_links_.end());
    restored = true;
  }
  if (restored) GetReport()->RefreshDataBarList();
  return true;
}

void VViewText::PullTextIntoPane() {
  plat::richtext::RichEdit* edit = plat::richtext::RichEdit::from_handle(control_->handle());
  if (edit == nullptr) return;
  const int32_t shown = edit->first_visible_line();
  if (shown == 0) return;
  const plat::richtext::CharRange selection = control_->GetSel();
  // The first line that shows the text's end at the pane's bottom: the control scrolls no
  // further than it needs to show the caret placed there.
  const int32_t end = control_->GetTextLength();
  edit->set_first_visible_line(0);
  control_->SetSel(end, end);
  const int32_t filled = edit->first_visible_line();
  edit->set_first_visible_line(std::min(shown, filled));
  control_->SetSel(selection.min, selection.max);
}

std::set<uint32_t> VViewText::LinksInText() {
  std::set<uint32_t> ids;
  if (control_->has_window()) control_->CollectHyperlinkIds(ids);
  return ids;
}

// ---------------------------------------------------------------- notifications

plat::ui::LResult VViewText::OnNotify(plat::ui::LParam lparam) {
  const auto* header = reinterpret_cast<const plat::ctl::NotifyHeader*>(lparam);
  if (header == nullptr) return 0;
  if (header->id_from == VFormatBar::kBarId) return OnFormatBarNotify(lparam);
  if (!control_->has_window() || header->from != control_->handle()) return 0;
  switch (header->code) {
    case en::kSelChange:
      control_->OnSelectionChanged(*reinterpret_cast<const plat::richtext::SelChange*>(lparam));
      return 0;
    case en::kLink:
      OnLinkNotification(lparam);
      return 0;
    case en::kProtected:
      // Text fields are protected runs; edits of them go on.
      return 0;
    default:
      return 0;
  }
}

void VViewText::OnLinkNotification(plat::ui::LParam lparam) {
  const auto& link = *reinterpret_cast<const plat::richtext::EnLink*>(lparam);
  IReportDocument* report = GetReport();
  if (link.message == ui::msg::kMouseMove) {
    if (report == nullptr || !report->IsDataBarListShown()) return;
    const CharRange selection = control_->GetSel();
    if (selection.min == link.range.min && selection.max == link.range.max) return;
    const uint32_t id = control_->GetHyperlinkIdAt(link.range);
    control_->SetSel(selection.min, selection.max);
    VHyperlinkRegister* hyperlinks = report->GetHyperlinkRegister();
    auto* shown = hyperlinks != nullptr && id != 0
                      ? dynamic_cast<VHyperlink*>(hyperlinks->FindById(id))
                      : nullptr;
    if (shown != nullptr) report->SelectDataBarListItem(shown);
    return;
  }
  if (link.message != ui::msg::kLButtonUp) return;
  const CharRange selection = control_->GetSel();
  // A drag that ends over a link selects; only a click follows.
  if (selection.min != selection.max) return;
  const uint32_t id = control_->GetClickedHyperlink();
  if (report != nullptr && id != 0) {
    report->SetPendingTrigger(id);
    if (const plat::Handle main = VReportServices::Get().GetMainWindow()) {
      ui::post_message(main, ui::msg::kCommand, VHyperlinkRegister::kTriggerHyperlinkCommand, 0);
    }
  }
  control_->SetSel(selection.min, selection.max);
}

// ---------------------------------------------------------------- the context menu

void VViewText::ShowContextMenu(plat::Point screen) {
  // The viewer's text panes offer no menu on the right button.
  if (VDataModelServices::Get().IsViewer()) return;
  std::unique_ptr<plat::menu::Menu> menus = plat::menu::Menu::load(ids::kContextMenus);
  if (!menus || !control_->has_window()) return;
  IReportDocument* report = GetReport();
  VHyperlinkRegister* hyperlinks = GetRegister();
  const uint32_t id = control_->GetHyperlinkIdAtSelection();
  std::unique_ptr<plat::menu::Menu> popup;
  auto grey = [&popup](uint32_t command, bool enabled) {
    popup->enable(command,
                  plat::menu::kByCommand | (enabled ? plat::menu::kEnabled : plat::menu::kGrayed));
  };
  if (id != 0) {
    const plat::menu::Menu* source = menus->sub_menu(ids::kLinkContextMenuIndex);
    if (source == nullptr) return;
    popup = source->clone();
    VHyperBase* object = hyperlinks != nullptr ? hyperlinks->FindById(id) : nullptr;
    grey(kCommandExportOptions, object != nullptr);
    const bool is_field = object != nullptr && object->GetKind() == VHyperBase::kKindTextField;
    grey(kCommandLinkSetsTime, object != nullptr && !is_field);
    popup->check(kCommandLinkSetsTime, plat::menu::kByCommand | (object != nullptr && !is_field &&
                                                                         object->GetRestoreTime()
                                                                     ? plat::menu::kChecked
                                                                     : plat::menu::kUnchecked));
    grey(kCommandProperties, true);
    grey(kCommandCopyLink, true);
    grey(kCommandCut, true);
    grey(kCommandDelete, true);
    grey(kCommandPaste, false);
    grey(kCommandReplaceLink, report != nullptr && object != nullptr && object->CanUpdate());
  } else {
    const plat::menu::Menu* source = menus->sub_menu(ids::kTextContextMenuIndex);
    if (source == nullptr) return;
    popup = source->clone();
    const CharRange selection = control_->GetSel();
    const bool splits = control_->SelectionSplitsHyperlink();
    const bool can_take = selection.max > selection.min && !splits;
    grey(kCommandCopy, can_take);
    grey(kCommandCut, can_take);
    grey(kCommandDelete, can_take);
    grey(kCommandPaste, !ui::clipboard_formats().empty() && !splits);
  }
  VMenu tidy(*popup);
  const uint32_t chosen = tidy.TrackPopupMenu(0x0002, screen.x, screen.y);
  if (chosen != 0) execute_command(chosen);
  ui::invalidate_rect(handle(), nullptr, false);
}

// ---------------------------------------------------------------- link commands

void VViewText::OnLinkCommand(uint32_t command) {
  if (!control_->has_window()) return;
  const uint32_t id = control_->GetHyperlinkIdAtSelection();
  if (id == 0) return;
  IReportDocument* report = GetReport();
  VHyperlinkRegister* hyperlinks = GetRegister();
  switch (command) {
    case kCommandProperties: {
      if (hyperlinks == nullptr) return;
      if (!tip_) {
        tip_ = std::make_unique<VDlgProperties>();
        tip_->Create();
      }
      const std::string text = hyperlinks->DescribeById(id);
      const plat::Size size = tip_->SetText(text);
      plat::Point at = ui::cursor_pos();
      const plat::Rect desktop = ui::desktop_rect();
      if (at.x + size.cx > desktop.right) at.x = desktop.right - size.cx;
      if (at.y + size.cy > desktop.bottom) at.y = desktop.bottom - size.cy;
      ui::set_window_pos(tip_->handle(), plat::kNullHandle,
                         plat::Rect{at.x, at.y, at.x + size.cx, at.y + size.cy},
                         ui::swp::kNoZOrder);
      if (!text.empty()) {
        ui::show_window(tip_->handle(), ui::sw::kShow);
        ui::set_capture(tip_->handle());
      }
      return;
    }
    case kCommandReplaceLink:
      if (hyperlinks == nullptr) return;
      if (VHyperBase* object = hyperlinks->FindById(id)) object->UpdateSnapshot(true);
      return;
    case kCommandCopyLink:
      OnCopy();
      if (report != nullptr) report->CopyHyperlink(id);
      return;
    case kCommandExportOptions: {
      VHyperBase* object = hyperlinks != nullptr ? hyperlinks->FindById(id) : nullptr;
      if (object == nullptr) return;
      bool all_graphs = false;
      bool all_workspaces = false;
      bool all_movies = false;
      object->EditOptions(all_graphs, all_workspaces, all_movies);
      auto ask = [](uint32_t question) {
        return plat::prompt::message_box(question, plat::prompt::kYesNo,
                                         plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes;
      };
      if (all_graphs && ask(ids::kApplyToAllGraphs)) hyperlinks->ApplyGraphSizeToAll(*object);
      if (all_workspaces && ask(ids::kApplyToAllWorkspaces)) {
        hyperlinks->ApplyWorkspaceSizeToAll(*object);
      }
      if (all_movies && ask(ids::kApplyToAllWorkspaces)) hyperlinks->ApplyMovieSizeToAll(*object);
      return;
    }
    case kCommandLinkSetsTime:
      if (hyperlinks == nullptr) return;
      if (VHyperBase* object = hyperlinks->FindById(id);
          object != nullptr && object->GetKind() != VHyperBase::kKindTextField) {
        object->SetRestoreTime(!object->GetRestoreTime());
      }
      return;
    default:
      return;
  }
}
