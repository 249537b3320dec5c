#include "views/VViewText.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VExceptionFile.h"
#include "foundation/VFileException.h"
#include "office/VWordExport.h"
#include "platform/dlg/CommonDialogs.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/CaseLookup.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/fw/FrameWnd.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/SCharFormat.h"
#include "prefstore/VPreferences.h"
#include "resources/TextViewResources.h"
#include "resources/strings/ShellStrings.h"
#include "views/CRichEditCtrl2.h"
#include "views/IReportDocument.h"
#include "views/VDlgProperties.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VProgressStatusBar.h"
#include "views/VReportPane.h"
#include "views/VReportServices.h"

namespace cfm = plat::richtext::cfm;
namespace cfe = plat::richtext::cfe;
namespace em = plat::richtext::em;
namespace enm = plat::richtext::enm;
namespace pfm = plat::richtext::pfm;
namespace scf = plat::richtext::scf;
namespace ids = resources::ids;
namespace ui = plat::ui;
using plat::richtext::CharFormat2;
using plat::richtext::CharRange;
using plat::richtext::ParaFormat2;

FW_DEFINE_CREATABLE(VViewText, VOleView);

bool VViewText::caret_shown_default_ = true;
const VDataRTF* VViewText::exported_text_ = nullptr;

namespace {

// The file error of the last failed write or copy of the file (errno), said to the person.
void ReportFileError(const std::string& path) {
  const int reason = errno != 0 ? errno : EIO;
  const int32_t cause = reason == ENOSPC                      ? VFileException::diskFull
                        : reason == EACCES || reason == EROFS ? VFileException::accessDenied
                                                              : VFileException::genericException;
  VExceptionFile(VFileException(cause, reason, path)).Report();
}

// The colour the person chooses in the colour dialog, starting from `initial`; none when they
// cancel.
std::optional<plat::Color> ChooseTextColour(plat::Color initial) {
  plat::dlg::ColorDialog dialog(initial);
  if (dialog.do_modal() != plat::dlg::kIdOk) return std::nullopt;
  return dialog.color();
}

// Twips in a millimetre.
constexpr double kTwipsPerMillimetre = 56.7;
constexpr int32_t kTableTabStops = 5;

// What the rich-edit controls of the program ask of it: the preferences' link formats and the
// main frame's progress display. Filled once, by the first text view that is made.
void InstallRichTextServices() {
  CRichEditCtrl2::Services& services = CRichEditCtrl2::services();
  if (services.link_format) return;
  services.link_format = [](int32_t kind, CharFormat2& format) {
    SCharFormat preferred;
    VPreferences::Instance().GetHyperlinkCharFormat(kind, preferred);
    format.mask = preferred.mask;
    format.effects = preferred.effects;
    format.text_color = preferred.text_colour;
  };
  services.progress_begin = [](uint32_t message_id) {
    if (VProgressStatusBar* bar = VReportServices::Get().GetStatusBar())
      bar->BeginProgress(plat::res::load_string(message_id));
  };
  services.progress_step = [](int32_t percent) {
    if (VProgressStatusBar* bar = VReportServices::Get().GetStatusBar())
      bar->SetProgress(static_cast<uint32_t>(std::clamp(percent, 0, 100)));
  };
  services.progress_end = [] {
    if (VProgressStatusBar* bar = VReportServices::Get().GetStatusBar()) bar->EndProgress();
  };
}

// A stored text file name as a name inside the report folder: "\" is a separator, and a name
// that would lead out of the folder (absolute, or through "..") keeps only its last part.
std::string NameInsideFolder(const std::string& stored) {
  std::string name = stored;
  std::replace(name.begin(), name.end(), '\\', '/');
  // A drive letter of a record written elsewhere.
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  const std::filesystem::path path(name);
  bool escapes = path.is_absolute() || path.has_root_path();
  for (const auto& part : path) {
    if (part == "..") escapes = true;
  }
  if (!escapes) return path.lexically_normal().string();
  return path.filename().string();
}

// A text file whose owner may not write it is read-only, whoever runs the program (as the
// report's own files are).
// A link at the name is judged as itself, not by the file it names: the save replaces the link.
bool IsReadOnlyFile(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && std::filesystem::is_regular_file(status) &&
         (status.permissions() & std::filesystem::perms::owner_write) ==
             std::filesystem::perms::none;
}

// Whether every folder from the report folder down to the file is a real folder of the report,
// none of them a link that would carry the file somewhere else.
bool InRealFoldersOf(const std::string& folder, const std::string& path) {
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 ||
      path[folder.size()] != '/') {
    return false;
  }
  const std::filesystem::path relative(path.substr(folder.size() + 1));
  std::filesystem::path at(folder);
  for (const auto& part : relative.parent_path()) {
    at /= part;
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(at, error))) return false;
  }
  return true;
}

}  // namespace

VViewText::VViewText() : VViewText(kDisplayNameId) {}

VViewText::VViewText(uint32_t display_name_id)
    : VHyperlinkSource(display_name_id),
      control_(std::make_unique<CRichEditCtrl2>()),
      alive_(std::make_shared<VViewText*>(this)) {
  control_->on_undo_step = [this](uint32_t number) { OnTextUndoStep(number); };
  control_->on_focus = [this] { InstallViewMenu(ids::kTextViewMenuIndex); };
  AddCommands();
}

VViewText::~VViewText() {
  *alive_ = nullptr;
  control_->on_undo_step = nullptr;
  control_->on_focus = nullptr;
  if (IReportDocument* report = GetReport();
      report != nullptr && report->GetHyperlinkTextTarget() == this) {
    report->SetHyperlinkTextTarget(nullptr);
  }
  // The deleted links are no longer the register's (they forgot the report when they left it)
  // and go with the view.
  deleted_links_.clear();
  cut_links_.clear();
  if (tip_) tip_->destroy();
  if (control_) control_->destroy();
}

IReportDocument* VViewText::GetReport() const { return dynamic_cast<IReportDocument*>(document()); }

VHyperlinkRegister* VViewText::GetRegister() const {
  IReportDocument* report = GetReport();
  return report != nullptr ? report->GetHyperlinkRegister() : nullptr;
}

VOperationStack* VViewText::GetOperationStack() const {
  IReportDocument* report = GetReport();
  return report != nullptr ? report->GetOperationStack() : nullptr;
}

std::string VViewText::GetWindowTitle() const { return report_pane::WindowTitle(*this); }

void VViewText::SetWindowTitle(const std::string& title) {
  report_pane::SetWindowTitle(*this, title);
}

// ---------------------------------------------------------------- the window

plat::ui::LResult VViewText::window_proc(uint32_t message, plat::ui::WParam wparam,
                                         plat::ui::LParam lparam) {
  switch (message) {
    case ui::msg::kCreate: {
      const plat::ui::LResult result = VOleView::window_proc(message, wparam, lparam);
      if (result == -1 || !OnCreate()) return -1;
      return result;
    }
    case ui::msg::kSize: {
      const plat::ui::LResult result = VOleView::window_proc(message, wparam, lparam);
      if (control_->has_window()) {
        const plat::Rect client = client_rect();
        ui::move_window(control_->handle(), client, true);
        control_->RefreshSelection();
      }
      return result;
    }
    case ui::msg::kEraseBkgnd:
      return 1;
    case ui::msg::kSetFocus:
      if (control_->has_window()) ui::set_focus(control_->handle());
      InstallViewMenu(ids::kTextViewMenuIndex);
      return 0;
    case ui::msg::kDestroy:
      OnDestroy();
      return VOleView::window_proc(message, wparam, lparam);
    case ui::msg::kNotify:
      return OnNotify(lparam);
    case ui::msg::kContextMenu:
      if (control_->has_window() && static_cast<plat::Handle>(wparam) == control_->handle()) {
        ShowContextMenu(ui::point_of(lparam));
        return 0;
      }
      return VOleView::window_proc(message, wparam, lparam);
    default:
      break;
  }
  if (message == plat::dlg::FindReplaceDialog::message()) {
    const auto* record = reinterpret_cast<const plat::dlg::FindReplace*>(lparam);
    if (record != nullptr) OnFindMessage(*record);
    return 0;
  }
  return VOleView::window_proc(message, wparam, lparam);
}

bool VViewText::OnCreate() {
  InstallRichTextServices();
  if (!control_->Create(CRichEditCtrl2::kViewStyle, client_rect(), handle(),
                        CRichEditCtrl2::kControlId)) {
    return false;
  }
  // Layouts find the text pane by this title (older records named it by its text file, which
  // the reader takes for this title too).
  SetWindowTitle(GetDisplayName());
  if (IReportDocument* report = GetReport()) report->SetHyperlinkTextTarget(this);
  if (!caret_shown_default_) control_->HideTextCaret();

  control_->send(em::kAutoUrlDetect, 0, 0);
  control_->send(em::kSetEventMask, 0,
                 enm::kChange | enm::kSelChange | enm::kProtected | enm::kLink);
  const VPreferences& preferences = VPreferences::Instance();
  control_->link_color = preferences.hyperlink_colour;
  control_->visited_link_color = preferences.second_hyperlink_colour;
  ApplyBackground(preferences.text_background_colour);
  CharFormat2 colour;
  colour.mask = cfm::kColor;
  colour.text_color = preferences.text_colour;
  control_->send(em::kSetCharFormat, scf::kAll, reinterpret_cast<ui::LParam>(&colour));

  // New text is plain Times New Roman of 10 points in the text colour, in no link.
  CharFormat2 plain;
  plain.mask = cfm::kBold | cfm::kItalic | cfm::kUnderline | cfm::kStrikeOut | cfm::kProtected |
               cfm::kOffset | cfm::kLcid | cfm::kColor | cfm::kSize | cfm::kFace;
  plain.height = 200;
  plain.text_color = preferences.text_colour;
  const std::string face = plat::res::load_string(ids::kTextFaceName);
  std::copy_n(face.begin(), std::min(face.size(), plain.face_name.size() - 1),
              plain.face_name.begin());
  control_->SetSel(0, -1);
  control_->send(em::kSetCharFormat, scf::kAll, reinterpret_cast<ui::LParam>(&plain));
  control_->send(em::kSetCharFormat, scf::kSelection, reinterpret_cast<ui::LParam>(&plain));
  control_->send(em::kSetCharFormat, scf::kDefault, reinterpret_cast<ui::LParam>(&plain));
  control_->SetSel(0, 0);
  control_->send(em::kEmptyUndoBuffer);
  // The viewer shows a report's text and follows its links; what a person types or pastes
  // there changes nothing.
  control_->send(em::kSetReadOnly, VDataModelServices::Get().IsViewer() ? 1 : 0);
  control_->SetModify(false);

  control_->on_links_collected = [this](const HyperlinkRangeMap& links) {
    VHyperlinkRegister* hyperlinks = GetRegister();
    if (hyperlinks == nullptr) return;
    std::map<uint32_t, VHyperlinkRegister::TextRange> ranges;
    for (const auto& [id, range] : links) ranges[id] = {range.start, range.end, range.text};
    hyperlinks->ApplyTextRanges(ranges);
  };
  control_->on_deletion_key = [this](uint32_t key) { OnDeletionKey(key); };
  OnCreateOleStep();
  return true;
}

void VViewText::OnDestroy() {
  // A pane that has shown no text object yet holds the report's own text: what was typed there
  // goes with it, as the report's save takes it.
  if (text_data_ == nullptr && IsTextModified() && !VDataModelServices::Get().IsViewer()) {
    IReportDocument* report = GetReport();
    if (report != nullptr && !report->GetReportName().empty())
      SetTextData(report->GetReportTextData());
  }
  if (text_data_ != nullptr) text_data_->SetBackgroundColour(background_);
  // The viewer keeps nothing typed in its panes: a pane that goes asks nothing and stores nothing.
  if (text_data_ != nullptr && IsTextModified() && !VDataModelServices::Get().IsViewer()) {
    const bool save =
        VPreferences::Instance().automatically_save_text_pane != 0 ||
        plat::prompt::message_box(ids::kTextPaneModified, plat::prompt::kYesNo,
                                  plat::prompt::kIconQuestion) != plat::prompt::kAnswerNo;
    if (save) {
      if (!LoadSaveTextData(text_data_.get(), true, true, false)) {
        plat::prompt::message_box(ids::kTextWriteFailed, plat::prompt::kOk,
                                  plat::prompt::kIconWarning);
      }
    }
  }
  if (IReportDocument* report = GetReport();
      report != nullptr && report->GetHyperlinkTextTarget() == this) {
    report->SetHyperlinkTextTarget(nullptr);
  }
  OnDestroyOleStep();
}

bool VViewText::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  // The viewer's text takes no typing: the commands that put text in or take it out (Cut,
  // Paste, Delete, Replace) and those the viewer's text view has not (the indents) are greyed
  // there. Its formats are the viewer's as the authoring program's.
  static constexpr uint32_t kWritingCommands[] = {
      kCommandCut,     kCommandPaste,          kCommandDelete,
      kCommandReplace, kCommandIncreaseIndent, kCommandDecreaseIndent};
  if (VDataModelServices::Get().IsViewer() &&
      std::find(std::begin(kWritingCommands), std::end(kWritingCommands), id) !=
          std::end(kWritingCommands)) {
    if (code == plat::fw::kCodeUpdate && state != nullptr) state->enable(false);
    return code == plat::fw::kCodeUpdate || code == plat::fw::kCodeCommand;
  }
  if (id == kCommandCut || id == kCommandCopy || id == kCommandPaste || id == kCommandDelete) {
    const plat::Handle focus = ui::focus_window();
    const bool ours = focus == plat::kNullHandle || focus == handle() ||
                      (control_->has_window() && focus == control_->handle());
    if (!ours) return false;
  }
  return VOleView::on_cmd_msg(id, code, state);
}

void VViewText::on_initial_update() {
  VOleView::on_initial_update();
  if (control_->has_window()) {
    if (caret_shown_default_) {
      control_->ShowTextCaret();
    } else {
      control_->HideTextCaret();
    }
  }
  if (IsInitialised()) return;
  SetInitialised(true);
  // A report's first text pane shows the report's own text until a layout names another.
  IReportDocument* report = GetReport();
  if (text_data_ == nullptr && report != nullptr && !report->GetReportName().empty()) {
    if (VDataRTF* text = report->GetReportTextData()) {
      SetTextData(text);
      if (!LoadSaveTextData(text, false, false, false) && !unreadable_file_.empty()) {
        plat::prompt::message_box(resources::ids::kShellTextFileUnreadable, {unreadable_file_},
                                  plat::prompt::kOk, plat::prompt::kIconWarning);
      }
    }
  }
}

void VViewText::ApplyBackground(plat::Color colour) {
  background_ = colour;
  if (control_->has_window()) control_->send(em::kSetBkgndColor, 0, background_);
}

// ---------------------------------------------------------------- the text object

void VViewText::SetTextData(VDataRTF* text) { text_data_ = VRef<VDataRTF>(text); }

bool VViewText::IsTextModified() { return control_->has_window() && control_->GetModify(); }

void VViewText::SetModified(bool modified) {
  if (control_->has_window()) control_->SetModify(modified);
}

std::string VViewText::TextFilePath(VDataRTF& text) {
  IReportDocument* report = GetReport();
  std::string folder = report != nullptr ? report->GetReportFolder() : std::string();
  if (folder.empty()) return {};
  std::string name = text.GetTitle();
  if (name.empty()) name = text.GetName(false);
  if (name.empty()) return {};
  name = NameInsideFolder(name);
  if (name.empty() || name == ".") return {};
  const std::string path = folder + "/" + name;
  // A file the record names in another letter case is found as it lies on the disk.
  if (!plat::files::file_exists(path)) {
    if (std::optional<std::string> found = plat::files::find_ignoring_case(path)) return *found;
  }
  return path;
}

bool VViewText::LoadSaveTextData(VDataRTF* text, bool save, bool report_errors,
                                 bool only_if_modified) {
  if (text == nullptr || !control_->has_window()) return false;
  IReportDocument* report = GetReport();
  if (report != nullptr && !report->GetReportFolder().empty()) {
    std::error_code ignored;
    std::filesystem::current_path(report->GetReportFolder(), ignored);
  }
  const bool is_default = report != nullptr && !report->GetReportName().empty() &&
                          text->GetName(false) == report->GetReportName() + ".rtf";
  const bool in_memory = text->IsTextHeld() && (save || !text->GetText().empty() || is_default);

  if (save) {
    if (!in_memory && only_if_modified && !control_->GetModify() && !fields_changed_) return true;
    // The viewer never writes a report's files: a text kept in a file of its own stays as the
    // file has it.
    if (!in_memory && VDataModelServices::Get().IsViewer()) return true;
    if (in_memory) {
      if (!StreamOutToText(*text)) return false;
    } else {
      std::optional<std::string> rtf = StreamOutRtf();
      if (!rtf) return false;
      const std::string path = TextFilePath(*text);
      // A file the pane could not show is the person's text still: while the pane holds
      // nothing typed the file stays as it is, and typing takes its place only once its bytes
      // are kept beside it.
      if (!path.empty() && unreadable_files_.contains(path) && plat::files::file_exists(path)) {
        if (!control_->GetModify()) return true;
        if (!KeepUnreadableFile(path, report_errors)) return false;
      }
      // The new text goes to a file beside the old one that replaces it only once it is
      // written whole: a full or read-only folder keeps the old text. A link at the file's
      // name is replaced, never written through, and a folder on the way that is a link out of
      // the report folder refuses the save.
      const bool refused = !path.empty() && (IsReadOnlyFile(path) ||
                                             !InRealFoldersOf(report->GetReportFolder(), path));
      errno = refused ? EACCES : 0;
      // A report being saved puts the file in place with its other files, all or none.
      if (path.empty() || refused ||
          (!report->TakeTextFileForSave(path, *rtf) && !plat::files::replace_file(path, *rtf))) {
        if (report_errors) ReportFileError(path);
        return false;
      }
      // The pane's text is newer than any a pasted link carried for the file.
      report->ForgetCarriedText(path);
    }
    text->SetBackgroundColour(background_);
    UpdateHyperlinks();
    fields_changed_ = false;
  } else {
    unreadable_file_.clear();
    bool loaded = false;
    bool carried_shown = false;
    if (in_memory) {
      loaded = StreamInFromText(*text);
    } else {
      std::string path = TextFilePath(*text);
      plat::files::WholeFileError why = plat::files::WholeFileError::None;
      // A text a link pasted back into the report carried is shown in place of the file, which
      // keeps what the last save wrote until the next save writes the carried text.
      const std::string* carried = report != nullptr ? report->GetCarriedText(path) : nullptr;
      std::optional<std::string> file =
          carried != nullptr
              ? std::optional<std::string>(*carried)
              : plat::files::read_whole_file(path, plat::files::whole_file_limit::kText, &why);
      if (!file && (why == plat::files::WholeFileError::TooLarge ||
                    why == plat::files::WholeFileError::CannotRead)) {
        // A file that is there but cannot be read is not stood in for by another.
        unreadable_file_ = path;
        unreadable_files_.insert(path);
        return false;
      }
      if (!file && report != nullptr && !report->GetReportName().empty()) {
        // The report's own text file, when no other element of the folder has that name.
        const std::string own = report->GetReportName() + ".rtf";
        VTreeNode* folder = text->GetParent();
        const bool taken = folder != nullptr && folder->FindData(own, false, false) != nullptr &&
                           folder->FindData(own, false, false) != text;
        if (!taken) {
          file = plat::files::read_whole_file(report->GetReportFolder() + "/" + own,
                                              plat::files::whole_file_limit::kText);
          if (file) {
            text->SetName(own);
            path = report->GetReportFolder() + "/" + own;
          }
        }
      }
      if (!file && !text->GetText().empty()) {
        // Text left in the object after it was given back to its file: the object is the only
        // source, and one that does not hold its text is no source at all.
        StreamInFromText(*text);
        return false;
      }
      if (!file) {
        if (report_errors) {
          VExceptionFile(VFileException(VFileException::fileNotFound, ENOENT, path)).Report();
        }
        return false;
      }
      loaded = StreamInRtf(*file);
      carried_shown = loaded && carried != nullptr;
      if (!loaded) {
        // An empty file holds nothing to keep.
        if (!file->empty() && carried == nullptr) {
          unreadable_file_ = path;
          unreadable_files_.insert(path);
        }
        return false;
      }
      // A file shown again (written anew by another program) needs no keeping any more.
      unreadable_files_.erase(path);
    }
    if (!loaded) return false;
    if (text->IsBackgroundColourSet()) ApplyBackground(text->GetBackgroundColour());
    ApplyHyperlinkFormats(nullptr);
    // The text object knows the links of the carried text, which the next save writes.
    if (carried_shown) UpdateHyperlinks();
    if (report != nullptr) report->UpdateTextFields();
  }
  control_->SetModify(false);
  return true;
}

bool VViewText::KeepUnreadableFile(const std::string& path, bool report_errors) {
  const std::filesystem::path original(path);
  const std::string stem = original.stem().string();
  const std::string extension = original.extension().string();
  std::string kept;
  for (int n = 1; n < 1000 && kept.empty(); ++n) {
    const std::string name =
        stem + " (unreadable" + (n > 1 ? " " + std::to_string(n) : "") + ")" + extension;
    const std::string candidate = (original.parent_path() / name).string();
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored)))
      kept = candidate;
  }
  errno = 0;
  if (kept.empty() || !plat::files::copy_file(path, kept, false)) {
    if (report_errors) ReportFileError(kept.empty() ? path : kept);
    return false;
  }
  unreadable_files_.erase(path);
  plat::prompt::message_box(resources::ids::kShellTextFileKeptAside, {path, kept},
                            plat::prompt::kOk, plat::prompt::kIconInformation);
  return true;
}

bool VViewText::TransferTextFile(bool store) {
  // A pane that has shown no text object yet holds the report's own text.
  IReportDocument* report = GetReport();
  if (text_data_ == nullptr && report != nullptr && !report->GetReportName().empty()) {
    SetTextData(report->GetReportTextData());
  }
  if (text_data_ == nullptr) return false;
  return LoadSaveTextData(text_data_.get(), store, store, store);
}

// ---------------------------------------------------------------- operations

void VViewText::SetCaretPosition(int32_t position) {
  if (!control_->has_window()) return;
  if (position < 0) position = control_->GetTextLength();
  control_->SetSel(position, position);
}

void VViewText::InsertText(const std::string& text) {
  if (!control_->has_window()) return;
  if (plat::fw::FrameWnd* frame = parent_frame()) frame->set_active_view(this);
  ui::set_focus(control_->handle());
  control_->LeaveHyperlinkAtCaret();
  control_->send(em::kReplaceSel, 1, reinterpret_cast<ui::LParam>(text.c_str()));
  ui::invalidate_rect(control_->handle(), nullptr, false);
}

void VViewText::ShowTextCaret(bool show) {
  if (!control_->has_window()) return;
  if (show) {
    control_->ShowTextCaret();
  } else {
    control_->HideTextCaret();
  }
}

void VViewText::SetCaretShownDefault(bool show) { caret_shown_default_ = show; }

void VViewText::SetTableTabStops(bool on) {
  if (!control_->has_window()) return;
  ParaFormat2 format;
  if (on) {
    control_->send(em::kGetParaFormat, 0, reinterpret_cast<ui::LParam>(&format));
    saved_tabs_.assign(format.tabs.begin(),
                       format.tabs.begin() + std::max<int16_t>(format.tab_count, 0));
    const int32_t width = VPreferences::Instance().table_column_width;
    const auto step = static_cast<int32_t>((width > 0 ? width : 50) * kTwipsPerMillimetre);
    ParaFormat2 tabs;
    tabs.mask = pfm::kTabStops;
    tabs.tab_count = kTableTabStops;
    for (int32_t i = 0; i < kTableTabStops; ++i) tabs.tabs[static_cast<size_t>(i)] = step * (i + 1);
    control_->send(em::kSetParaFormat, 0, reinterpret_cast<ui::LParam>(&tabs));
    return;
  }
  format.mask = pfm::kTabStops;
  format.tab_count = static_cast<int16_t>(std::min<size_t>(saved_tabs_.size(), format.tabs.size()));
  std::copy_n(saved_tabs_.begin(), format.tab_count, format.tabs.begin());
  control_->send(em::kSetParaFormat, 0, reinterpret_cast<ui::LParam>(&format));
}

// ---------------------------------------------------------------- commands

void VViewText::AddCommands() {
  on_command(kCommandBold, [this](uint32_t) { ToggleEffect(cfe::kBold); });
  on_command(kCommandItalic, [this](uint32_t) { ToggleEffect(cfe::kItalic); });
  on_command(kCommandUnderline, [this](uint32_t) { ToggleEffect(cfe::kUnderline); });
  for (const auto& [id, effect] :
       {std::pair{kCommandBold, cfe::kBold}, std::pair{kCommandItalic, cfe::kItalic},
        std::pair{kCommandUnderline, cfe::kUnderline}}) {
    const uint32_t bit = effect;
    on_update(id, [this, bit](plat::fw::CommandState& state) {
      if (!control_->has_window()) return state.enable(false);
      const CharFormat2 format = control_->GetSelectionCharFormat();
      state.set_check((format.mask & bit) != 0 && (format.effects & bit) != 0 ? 1 : 0);
      selection_is_link_ = (format.mask & cfm::kLcid) != 0 && format.lcid != 0;
      state.enable(!selection_is_link_);
    });
  }
  on_command(kCommandColour, [this](uint32_t) { OnColour(); });
  on_update(kCommandColour,
            [this](plat::fw::CommandState& state) { state.enable(!selection_is_link_); });
  on_command(kCommandParaLeft, [this](uint32_t) { SetAlignment(plat::richtext::pfa::kLeft); });
  on_command(kCommandParaCenter, [this](uint32_t) { SetAlignment(plat::richtext::pfa::kCenter); });
  on_command(kCommandParaRight, [this](uint32_t) { SetAlignment(plat::richtext::pfa::kRight); });
  for (const auto& [id, alignment] : {std::pair{kCommandParaLeft, plat::richtext::pfa::kLeft},
                                      std::pair{kCommandParaCenter, plat::richtext::pfa::kCenter},
                                      std::pair{kCommandParaRight, plat::richtext::pfa::kRight}}) {
    const uint16_t wanted = alignment;
    on_update(id, [this, wanted](plat::fw::CommandState& state) {
      if (!control_->has_window()) return state.enable(false);
      ParaFormat2 format;
      control_->send(em::kGetParaFormat, 0, reinterpret_cast<ui::LParam>(&format));
      state.set_check((format.mask & pfm::kAlignment) != 0 && format.alignment == wanted ? 1 : 0);
    });
  }
  on_command(kCommandBullet, [this](uint32_t) {
    if (!control_->has_window()) return;
    ParaFormat2 format;
    control_->send(em::kGetParaFormat, 0, reinterpret_cast<ui::LParam>(&format));
    const bool none = (format.mask & pfm::kNumbering) != 0 && format.numbering == 0;
    ParaFormat2 change;
    change.mask = pfm::kNumbering;
    change.numbering = none ? plat::richtext::kNumberingBullet : 0;
    control_->send(em::kSetParaFormat, 0, reinterpret_cast<ui::LParam>(&change));
  });
  on_update(kCommandBullet, [this](plat::fw::CommandState& state) {
    if (!control_->has_window()) return state.enable(false);
    ParaFormat2 format;
    control_->send(em::kGetParaFormat, 0, reinterpret_cast<ui::LParam>(&format));
    state.set_check((format.mask & pfm::kNumbering) != 0 && format.numbering != 0 ? 1 : 0);
  });
  for (const auto& [id, sign] :
       {std::pair{kCommandIncreaseIndent, 1}, std::pair{kCommandDecreaseIndent, -1}}) {
    const int32_t direction = sign;
    on_command(id, [this, direction](uint32_t) {
      if (!control_->has_window()) return;
      const int32_t indent = VPreferences::Instance().text_indentation;
      ParaFormat2 change;
      change.mask = pfm::kOffsetIndent;
      change.start_indent =
          direction * static_cast<int32_t>((indent > 0 ? indent : 10) * kTwipsPerMillimetre);
      control_->send(em::kSetParaFormat, 0, reinterpret_cast<ui::LParam>(&change));
    });
    on_update(id, [](plat::fw::CommandState&) {});
  }
  for (uint32_t id : {kCommandSelectAll, kCommandSelectAllKey}) {
    on_command(id, [this](uint32_t) {
      if (control_->has_window()) control_->SetSel(0, -1);
    });
  }
  // The text's steps are among the report's edits: Undo and Redo step through all of them in
  // the order they were made, from the text as from anywhere else.
  on_command(kCommandUndo, [this](uint32_t) { OnUndo(); });
  on_update(kCommandUndo, [this](plat::fw::CommandState& state) {
    if (VOperationStack* stack = GetOperationStack()) return state.enable(stack->CanUndo());
    state.enable(control_->has_window() && control_->send(em::kCanUndo) != 0);
  });
  on_command(kCommandRedo, [this](uint32_t) { OnRedo(); });
  on_update(kCommandRedo, [this](plat::fw::CommandState& state) {
    if (VOperationStack* stack = GetOperationStack()) return state.enable(stack->CanRedo());
    state.enable(control_->has_window() && control_->send(em::kCanRedo) != 0);
  });
  on_command(kCommandCopy, [this](uint32_t) { OnCopy(); });
  on_command(kCommandCut, [this](uint32_t) { OnCut(); });
  on_command(kCommandDelete, [this](uint32_t) { OnDelete(); });
  for (uint32_t id : {kCommandCopy, kCommandCut, kCommandDelete}) {
    on_update(id, [this](plat::fw::CommandState& state) {
      if (!control_->has_window()) return state.enable(false);
      const CharRange selection = control_->GetSel();
      state.enable(selection.max > selection.min);
    });
  }
  on_command(kCommandPaste, [this](uint32_t) { OnPaste(); });
  on_update(kCommandPaste, [this](plat::fw::CommandState& state) {
    state.enable(control_->has_window() && !ui::clipboard_formats().empty());
  });
  on_command(kCommandFind, [this](uint32_t) { OnFind(false); });
  on_command(kCommandReplace, [this](uint32_t) { OnFind(true); });
  on_command(kCommandBackgroundColour, [this](uint32_t) { OnBackgroundColour(); });
  // Where a text is kept changes the report's files: the viewer, which never writes a report,
  // offers neither command.
  on_command(kCommandSaveAsRtfFile, [this](uint32_t) { OnSaveAsRtfFile(); });
  on_update(kCommandSaveAsRtfFile, [this](plat::fw::CommandState& state) {
    state.set_check(text_data_ != nullptr && !text_data_->IsTextHeld() ? 1 : 0);
    if (VDataModelServices::Get().IsViewer()) state.enable(false);
  });
  on_command(kCommandSaveWithLink, [this](uint32_t) { OnSaveWithLink(); });
  on_update(kCommandSaveWithLink, [this](plat::fw::CommandState& state) {
    if (VDataModelServices::Get().IsViewer()) return state.enable(false);
    IReportDocument* report = GetReport();
    if (text_data_ == nullptr || !text_data_->IsTextHeld() || report == nullptr) {
      state.set_check(0);
      return;
    }
    const bool is_default = text_data_->GetName(false) == report->GetReportName() + ".rtf";
    state.enable(is_default);
    state.set_check(is_default ? 1 : 0);
  });
  // "Paste link" is the data bar's: the main frame's copied link joins the report at the caret.
  on_command(kCommandPasteLink, [](uint32_t) { VReportServices::Get().PasteDataBarLink(); });
  on_update(kCommandPasteLink, [](plat::fw::CommandState& state) {
    state.enable(VReportServices::Get().CanPasteDataBarLink());
  });
  for (uint32_t id : {kCommandProperties, kCommandReplaceLink, kCommandCopyLink,
                      kCommandExportOptions, kCommandLinkSetsTime}) {
    on_command(id, [this](uint32_t command) { OnLinkCommand(command); });
  }
  // "Create Local Link...": a link to this pane as it stands (its text and its place in it),
  // named by the person and placed at the caret of the report's text.
  on_command(kCommandCreateHyperlink, [this](uint32_t) { OnCreateLocalLink(); });
}

void VViewText::OnCreateLocalLink() {
  std::unique_ptr<VHyperlink> link(CreateHyperlink());
  // A link the person does not name, or that finds no place in the text, goes.
  if (link && link->CheckName(std::string()) && link->IsAdopted()) (void)link.release();
}

void VViewText::ToggleEffect(uint32_t effect) {
  if (!control_->has_window()) return;
  CharFormat2 format = control_->GetSelectionCharFormat();
  // The mask the read gave: a property that is mixed over the selection stays mixed.
  format.effects ^= effect;
  control_->SetSelectionCharFormat(format);
  control_->SetModify(true);
}

void VViewText::SetAlignment(uint16_t alignment) {
  if (!control_->has_window()) return;
  ParaFormat2 format;
  format.mask = plat::richtext::pfm::kAlignment;
  format.alignment = alignment;
  control_->send(em::kSetParaFormat, 0, reinterpret_cast<ui::LParam>(&format));
}

void VViewText::OnColour() {
  if (!control_->has_window()) return;
  if (const std::optional<plat::Color> chosen =
          ChooseTextColour(control_->GetSelectionCharFormat().text_color)) {
    CharFormat2 format;
    format.mask = cfm::kColor;
    format.text_color = *chosen;
    control_->SetSelectionCharFormat(format);
  }
  ui::set_focus(control_->handle());
}

void VViewText::OnBackgroundColour() {
  plat::dlg::ColorDialog dialog(background_);
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  ApplyBackground(dialog.color());
  if (text_data_ != nullptr) text_data_->SetBackgroundColour(background_);
}

void VViewText::OnSaveAsRtfFile() {
  if (text_data_ == nullptr || VDataModelServices::Get().IsViewer()) return;
  text_data_->SetTextHeld(!text_data_->IsTextHeld());
  // The report's own text stays the report's: the pane goes on with a text object of its own,
  // which the pane's words are saved into.
  IReportDocument* report = GetReport();
  if (report != nullptr && text_data_ == report->GetReportTextData()) {
    if (VDataRTF* made = report->NewTextData(false)) SetTextData(made);
  }
  LoadSaveTextData(text_data_.get(), true, true, false);
}

void VViewText::OnSaveWithLink() {
  IReportDocument* report = GetReport();
  if (text_data_ == nullptr || report == nullptr || VDataModelServices::Get().IsViewer()) return;
  VDataRTF* own = report->GetReportTextData();
  if (text_data_ == own) {
    // A text of its own, held in the report, beside the report's text.
    VTreeNode* folder = own != nullptr ? own->GetParent() : nullptr;
    if (folder == nullptr) return;
    std::string name;
    for (int32_t n = 1;; ++n) {
      name = report->GetReportName() + "_" + std::to_string(n) + ".rtf";
      if (folder->FindData(name, false, false) == nullptr) break;
    }
    VRef<VDataRTF> made = MakeRef<VDataRTF>();
    made->SetName(name);
    made->SetTextHeld(true);
    folder->AddData(made.get());
    SetTextData(made.get());
  } else if (own != nullptr) {
    SetTextData(own);
  }
  LoadSaveTextData(text_data_.get(), true, true, false);
}

// ---------------------------------------------------------------- find and replace

void VViewText::OnFind(bool replace) {
  if (!control_->has_window() || find_open_) return;
  plat::dlg::FindReplace initial;
  initial.find_what = control_->GetSelText();
  plat::dlg::FindReplaceDialog dialog(!replace, handle(), initial);
  find_open_ = true;
  while (dialog.ask()) {
  }
  find_open_ = false;
}

bool VViewText::FindNext(const plat::dlg::FindReplace& record) {
  const CharRange selection = control_->GetSel();
  plat::richtext::FindTextEx find;
  const bool down = (record.flags & plat::dlg::fr::kDown) != 0;
  find.range = down ? CharRange{selection.max, -1} : CharRange{selection.min, 0};
  find.text = record.find_what.c_str();
  uint32_t flags = down ? plat::richtext::fr::kDown : 0;
  if (record.flags & plat::dlg::fr::kWholeWord) flags |= plat::richtext::fr::kWholeWord;
  if (record.flags & plat::dlg::fr::kMatchCase) flags |= plat::richtext::fr::kMatchCase;
  control_->send(em::kFindTextEx, flags, reinterpret_cast<ui::LParam>(&find));
  if (find.found.min < 0) return false;
  control_->SetSel(find.found.min, find.found.max);
  return true;
}

void VViewText::OnFindMessage(const plat::dlg::FindReplace& record) {
  if (!control_->has_window() || (record.flags & plat::dlg::fr::kDialogTerm) != 0) return;
  auto same_ignoring_case = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  if (record.flags & plat::dlg::fr::kFindNext) {
    if (!FindNext(record)) plat::prompt::message_box(ids::kSearchFailed);
  } else if (record.flags & plat::dlg::fr::kReplace) {
    if (same_ignoring_case(control_->GetSelText(), record.find_what)) {
      control_->send(em::kReplaceSel, 1, reinterpret_cast<ui::LParam>(record.replace_with.c_str()));
    }
    if (!FindNext(record)) plat::prompt::message_box(ids::kSearchFailed);
  } else if (record.flags & plat::dlg::fr::kReplaceAll) {
    control_->SetSel(0, 0);
    plat::dlg::FindReplace forward = record;
    forward.flags |= plat::dlg::fr::kDown;
    int32_t count = 0;
    while (!record.find_what.empty() && FindNext(forward)) {
      control_->send(em::kReplaceSel, 1, reinterpret_cast<ui::LParam>(record.replace_with.c_str()));
      ++count;
    }
    plat::prompt::message_box(ids::kReplacedOccurrences, {count}, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
  }
}

// ---------------------------------------------------------------- the hyperlink source

VHyperlink* VViewText::CreateHyperlink() {
  // The caller owns the link (VHyperlinkSource::OnHyperlinkCommand lets go of one the register
  // did not take).
  return std::make_unique<VHyperlinkSinglePane>(GetReport(), this, false, std::string(), false)
      .release();
}

void VViewText::CopyForExport(VHyperlink*) {
  IReportDocument* report = GetReport();
  if (report == nullptr || ui::clipboard_formats().empty()) return;
  IReportDocument::SExportPicture picture;
  picture.kind = IReportDocument::kExportTextPane;
  picture.format = IReportDocument::kClipboardText;
  report->GetExportPictures().push_back(std::move(picture));
}
