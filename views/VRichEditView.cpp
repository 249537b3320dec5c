/*
 * Hosts a rich edit control as a child filling the view and routes its notifications, menu
 * commands and colour changes. An object arrives through DropData, by a drop or from
 * LoadViewContent, which finds it by its stored path; its text then comes from the object itself
 * or from the file its title names. The view borrows the object as an observer, so Update clears
 * the pointer when the object ends. A click on a link goes from window_proc to OnLink, which
 * leaves the link's id with the report and posts a command to the main window. Menu commands run
 * the handlers set up in the constructor.
 */
#include "views/VRichEditView.h"

#include <filesystem>
#include <iterator>
#include <optional>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataRTF.h"
#include "foundation/VObjectStreamer.h"
#include "platform/dlg/CommonDialogs.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/CaseLookup.h"
#include "platform/files/WholeFile.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/TextViewResources.h"
#include "views/CRichEditCtrl2.h"
#include "views/IReportDocument.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VMenu.h"
#include "views/VReportPane.h"
#include "views/VReportServices.h"

namespace em = plat::richtext::em;
namespace en = plat::richtext::en;
namespace enm = plat::richtext::enm;
namespace ids = resources::ids;
namespace ui = plat::ui;
using plat::richtext::CharRange;

FW_DEFINE_CREATABLE(VRichEditView, VOleView);

namespace {

// Used both by the constructor's handler and by the context menu, so the number must match the
// entry in the menu resource.
constexpr uint32_t kCommandLinkSetsTime = 33337;

// Changes the working directory of the whole process, so that relative file names met afterwards
// resolve against the report's folder. A null report, an empty folder or a failed change leaves
// the directory as it was.
void MakeReportFolderCurrent(IReportDocument* report) {
  if (report == nullptr || report->GetReportFolder().empty()) return;
  std::error_code ignored;
  std::filesystem::current_path(report->GetReportFolder(), ignored);
}

}  // namespace

// Only the control object is made here; its window comes in OnCreate. The handlers may therefore
// run without a window or an object, and they test for what they need.
VRichEditView::VRichEditView()
    : VHyperlinkSource(kDisplayNameId),
      VVisualTarget(kKindRichText),
      control_(std::make_unique<CRichEditCtrl2>()) {
  // The callback holds this view's address, which is why the destructor clears it before the
  // control goes.
  control_->on_focus = [this] { InstallViewMenu(ids::kReadOnlyTextMenuIndex); };
  on_command(kCommandCreateHyperlink, [this](uint32_t id) { OnHyperlinkCommand(id); });
  on_command(kCommandBackgroundColour, [this](uint32_t) {
    plat::dlg::ColorDialog dialog(background_);
    if (dialog.do_modal() != plat::dlg::kIdOk) return;
    ApplyBackground(dialog.color());
    // The object gets the colour too, so that DropData can bring it back when the object is shown
    // again.
    if (data_ != nullptr) data_->SetBackgroundColour(background_);
  });
  // Switches between text held in the object and text read from the file its title names, the same
  // choice DropData makes when loading. The menu entry is checked while the text is not held.
  on_command(kCommandSaveAsRtfFile, [this](uint32_t) {
    if (data_ == nullptr) return;
    if (data_->IsTextHeld()) {
      data_->SetTextHeld(false);
      return;
    }
    data_->SetTextHeld(true);
    // The flag is set before the text is copied out of the control; if copying fails it is taken
    // back, so the object does not claim text it did not receive.
    if (!StreamOutToText(*data_)) data_->SetTextHeld(false);
  });
  on_update(kCommandSaveAsRtfFile, [this](plat::fw::CommandState& state) {
    state.set_check(data_ != nullptr && !data_->IsTextHeld() ? 1 : 0);
  });
  on_command(kCommandReplaceLink, [this](uint32_t) {
    IReportDocument* report = GetReport();
    if (report == nullptr || !control_->has_window()) return;
    // The link is found from the selection at the moment of the command. An id the register does
    // not know, or a report without a register, makes the command do nothing.
    const uint32_t id = control_->GetHyperlinkIdAtSelection();
    VHyperlinkRegister* hyperlinks = report->GetHyperlinkRegister();
    if (VHyperBase* link = hyperlinks != nullptr ? hyperlinks->FindById(id) : nullptr)
      link->UpdateSnapshot(true);
  });
  on_command(kCommandLinkSetsTime, [this](uint32_t) {
    IReportDocument* report = GetReport();
    if (report == nullptr || !control_->has_window()) return;
    const uint32_t id = control_->GetHyperlinkIdAtSelection();
    VHyperlinkRegister* hyperlinks = report->GetHyperlinkRegister();
    if (VHyperBase* link = hyperlinks != nullptr ? hyperlinks->FindById(id) : nullptr)
      link->SetRestoreTime(!link->GetRestoreTime());
  });
}

// Observation ends first, so the object cannot notify a view that is gone. The callback is cleared
// before the control is destroyed, because a focus change while its window closes would otherwise
// call into a view being torn down.
VRichEditView::~VRichEditView() {
  if (data_ != nullptr) StopObserving(data_);
  data_ = nullptr;
  if (control_) {
    control_->on_focus = nullptr;
    control_->destroy();
  }
}

// Null when the view has no document or its document is no report; callers must test the result.
IReportDocument* VRichEditView::GetReport() const {
  return dynamic_cast<IReportDocument*>(document());
}

std::string VRichEditView::GetWindowTitle() const { return report_pane::WindowTitle(*this); }

void VRichEditView::SetWindowTitle(const std::string& title) {
  report_pane::SetWindowTitle(*this, title);
}

// Remembers the colour even without a window, since the colour dialog and the write-back on
// destruction read it from the field. The 0 sent with the message tells the control to use the
// given colour and not the system's.
void VRichEditView::ApplyBackground(plat::Color colour) {
  background_ = colour;
  if (control_->has_window()) control_->send(em::kSetBkgndColor, 0, background_);
}

plat::ui::LResult VRichEditView::window_proc(uint32_t message, plat::ui::WParam wparam,
                                             plat::ui::LParam lparam) {
  switch (message) {
    case ui::msg::kCreate: {
      // The base class goes first, as the control is created as a child of the finished window.
      // Returning -1 makes the creation of the window fail.
      const plat::ui::LResult result = VOleView::window_proc(message, wparam, lparam);
      if (result == -1 || !OnCreate()) return -1;
      return result;
    }
    case ui::msg::kSize: {
      const plat::ui::LResult result = VOleView::window_proc(message, wparam, lparam);
      // A size message can arrive while the base class is still creating the window, before the
      // control has one.
      if (control_->has_window()) {
        ui::move_window(control_->handle(), client_rect(), true);
        control_->RefreshSelection();
      }
      return result;
    }
    case ui::msg::kEraseBkgnd:
      // Reports the background as erased; the control covers the client area and paints it, so
      // erasing here would only flicker.
      return 1;
    case ui::msg::kSetFocus:
      if (control_->has_window()) ui::set_focus(control_->handle());
      InstallViewMenu(ids::kReadOnlyTextMenuIndex);
      return 0;
    case ui::msg::kDestroy:
      // The colour is handed to the object while the pointer is still valid; an object that has
      // ended has already cleared it through Update.
      if (data_ != nullptr) data_->SetBackgroundColour(background_);
      OnDestroyOleStep();
      return VOleView::window_proc(message, wparam, lparam);
    case ui::msg::kNotify: {
      const auto* header = reinterpret_cast<const plat::ctl::NotifyHeader*>(lparam);
      // Notifications from other senders stop here with 0 and do not reach the base class.
      if (header == nullptr || !control_->has_window() || header->from != control_->handle())
        return 0;
      if (header->code == en::kLink) OnLink(lparam);
      if (header->code == en::kSelChange) {
        control_->OnSelectionChanged(*reinterpret_cast<const plat::richtext::SelChange*>(lparam));
      }
      return 0;
    }
    case ui::msg::kContextMenu:
      // For this message wparam names the window that was clicked, so the link menu appears for
      // the control alone and other clicks go to the base class.
      if (control_->has_window() && static_cast<plat::Handle>(wparam) == control_->handle()) {
        ShowContextMenu(ui::point_of(lparam));
        return 0;
      }
      break;
    default:
      break;
  }
  return VOleView::window_proc(message, wparam, lparam);
}

bool VRichEditView::OnCreate() {
  if (!control_->Create(CRichEditCtrl2::kViewStyle, client_rect(), handle(),
                        CRichEditCtrl2::kControlId)) {
    return false;
  }
  // Layouts and links find the view by this title; a title naming a text file would be taken
  // for the report's text pane.
  SetWindowTitle(GetDisplayName());
  // Plain addresses in the text must not turn into links by themselves, as a click is looked up by
  // hyperlink id.
  control_->send(em::kAutoUrlDetect, 0, 0);
  // The control sends just the notifications asked for here; without the link and selection bits,
  // window_proc would get neither clicks nor selection changes.
  control_->send(em::kSetEventMask, 0,
                 enm::kChange | enm::kSelChange | enm::kProtected | enm::kLink);
  const VPreferences& preferences = VPreferences::Instance();
  control_->link_color = preferences.hyperlink_colour;
  control_->visited_link_color = preferences.second_hyperlink_colour;
  // The preference is a starting value; an object with a colour of its own replaces it in
  // DropData.
  ApplyBackground(preferences.text_background_colour);
  control_->send(em::kSetReadOnly, 1);
  OnCreateOleStep();
  return true;
}

// Compares the exact class name, so a derived class with another name is turned down, although the
// cast in DropData would take it.
bool VRichEditView::CanAcceptDrop(VDataBarElement* data, int32_t kind) {
  return kind == kKindRichText && data != nullptr && data->GetClassName() == "VDataRTF";
}

// Replaces the shown object. Dropping the same object again does not reload it, and null or an
// object of another type leaves the view without one.
void VRichEditView::DropData(VDataBarElement* element) {
  IReportDocument* report = GetReport();
  MakeReportFolderCurrent(report);
  if (element == data_) return;
  if (data_ != nullptr) StopObserving(data_);
  data_ = dynamic_cast<VDataRTF*>(element);
  if (data_ == nullptr) return;
  // The view keeps the object only as one of its observers, whether or not its text can be
  // shown: the object's end then clears the pointer, and the data bar keeps the object while the
  // view shows it.
  Observe(data_);
  if (!control_->has_window()) return;

  bool loaded = false;
  if (data_->IsTextHeld()) {
    control_->send(em::kSetReadOnly, 0);
    loaded = StreamInFromText(*data_);
  } else {
    constexpr uint64_t kLimit = plat::files::whole_file_limit::kText;
    // Text that is not held is read from the file named by the title; if that fails, a second try
    // looks for the name ignoring case.
    std::optional<std::string> rtf = plat::files::read_whole_file(data_->GetTitle(), kLimit);
    if (!rtf) {
      if (std::optional<std::string> found = plat::files::find_ignoring_case(data_->GetTitle()))
        rtf = plat::files::read_whole_file(*found, kLimit);
    }
    // An unreadable file leaves the control's text alone. Read-only has not been lifted yet, so
    // nothing has to be restored, and the object stays observed.
    if (!rtf) return;
    control_->send(em::kSetReadOnly, 0);
    loaded = StreamInRtf(*rtf);
  }
  if (data_->IsBackgroundColourSet()) ApplyBackground(data_->GetBackgroundColour());
  // After a failed load, or without a register to compare with, the link formats are left alone.
  if (loaded && report != nullptr && report->GetHyperlinkRegister() != nullptr) {
    // Links the register does not hold become plain text.
    std::set<uint32_t> keep;
    for (const std::unique_ptr<VHyperBase>& object : report->GetHyperlinkRegister()->GetTextList())
      keep.insert(object->GetId());
    control_->ApplyHyperlinkFormats(&keep, 0, -1, nullptr);
  }
  // Loading is no edit: it must not be undoable, nor mark the text as modified.
  control_->send(em::kEmptyUndoBuffer);
  control_->SetModify(false);
  control_->send(em::kSetReadOnly, 1);
}

// Reached through the Observe call in DropData. Clearing the pointer here also keeps the
// destructor and the destroy message from using an object that has ended.
int VRichEditView::Update(int code, VHint* hint) {
  // The shown object went away: the view shows nothing of it any more.
  if (code == kCodeDestroyed) data_ = nullptr;
  return VVisualTarget::Update(code, hint);
}

// The caller owns the returned link.
VHyperlink* VRichEditView::CreateHyperlink() {
  return std::make_unique<VHyperlinkSinglePane>(GetReport(), this, true, std::string(), false)
      .release();
}

// Stores a reference to the object, not its text. LoadViewContent must read the fields in this
// same order.
void VRichEditView::SaveViewContent(VObjectStreamer& stream) {
  stream.WriteByte(kContentVersion);
  stream.WriteBool(data_ != nullptr);
  if (data_ != nullptr) stream.WriteString(data_->GetPath(true, 0));
}

void VRichEditView::LoadViewContent(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kContentVersion) stream.FailUnknownVersion(version);
  IReportDocument* report = GetReport();
  MakeReportFolderCurrent(report);
  bool has_data = false;
  stream.ReadBool(has_data);
  if (!has_data) return;
  std::string path;
  stream.ReadString(path);
  // Tested after the path has been read, so that the stream stands behind this record even when
  // there is no report to search.
  if (report == nullptr) return;
  // A path that leads nowhere, or to an object of another type, leaves the view empty.
  if (auto* text = dynamic_cast<VDataRTF*>(report->FindData(path))) DropData(text);
}

// Follows a link on release of the left button. A selection that is not empty means the user
// dragged over the text, and that is not a click.
void VRichEditView::OnLink(plat::ui::LParam lparam) {
  const auto& link = *reinterpret_cast<const plat::richtext::EnLink*>(lparam);
  if (link.message != ui::msg::kLButtonUp) return;
  const CharRange selection = control_->GetSel();
  if (selection.min != selection.max) return;
  const uint32_t id = control_->GetClickedHyperlink();
  IReportDocument* report = GetReport();
  if (report != nullptr && id != 0) {
    // The command message carries no id, so the report holds it until the main window handles the
    // command. Posting lets the control finish its mouse handling before the link changes any
    // views.
    report->SetPendingTrigger(id);
    if (const plat::Handle main = VReportServices::Get().GetMainWindow()) {
      ui::post_message(main, ui::msg::kCommand, VHyperlinkRegister::kTriggerHyperlinkCommand, 0);
    }
  }
  // Puts the caret back where it was before the lookup of the clicked link.
  control_->SetSel(selection.min, selection.max);
}

void VRichEditView::ShowContextMenu(plat::Point screen) {
  // The viewer's text panes offer no menu on the right button.
  if (VDataModelServices::Get().IsViewer()) return;
  std::unique_ptr<plat::menu::Menu> menus = plat::menu::Menu::load(ids::kContextMenus);
  if (!menus || !control_->has_window()) return;
  const plat::menu::Menu* source = menus->sub_menu(ids::kLinkContextMenuIndex);
  if (source == nullptr) return;
  // The enabling and checking below work on a copy of the submenu, not on the loaded menus.
  std::unique_ptr<plat::menu::Menu> popup = source->clone();
  IReportDocument* report = GetReport();
  VHyperlinkRegister* hyperlinks = report != nullptr ? report->GetHyperlinkRegister() : nullptr;
  const uint32_t id = control_->GetHyperlinkIdAtSelection();
  // Id 0 means no link at the selection; link then stays null and the entries that need one are
  // greyed.
  VHyperBase* link = hyperlinks != nullptr && id != 0 ? hyperlinks->FindById(id) : nullptr;
  auto set = [&popup](uint32_t command, bool enabled) {
    popup->enable(command,
                  plat::menu::kByCommand | (enabled ? plat::menu::kEnabled : plat::menu::kGrayed));
  };
  set(kCommandLinkSetsTime, link != nullptr);
  popup->check(kCommandLinkSetsTime,
               plat::menu::kByCommand |
                   (link != nullptr && link->GetRestoreTime() ? plat::menu::kChecked
                                                              : plat::menu::kUnchecked));
  set(kCommandReplaceLink, link != nullptr && link->CanUpdate());
  // These entries are greyed whatever the selection is.
  for (uint32_t greyed : {33063u, 33152u, 57635u, 32845u, 57637u, 33237u}) set(greyed, false);
  VMenu tidy(*popup);
  const uint32_t chosen = tidy.TrackPopupMenu(0x0002, screen.x, screen.y);
  // A result of 0 means that nothing was chosen.
  if (chosen != 0) execute_command(chosen);
  ui::invalidate_rect(handle(), nullptr, false);
}
