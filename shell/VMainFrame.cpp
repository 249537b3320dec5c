/*
 * Runs the main window: it builds the bars, keeps the script buttons and the node clipboard, and
 * decides who receives a command. OnCreate makes the bars in a fixed order and then loads their
 * stored layout; OnDestroy saves the scripts and the layout. Commands are offered to the time bar,
 * the data bar, the scripts and the panes, then to the frame's own cases and the framework, and
 * the first taker ends the search. Script buttons live in parallel lists indexed by button: title,
 * link and the record last known to be on disk. The viewer has no script buttons, format bar or
 * data manager.
 */
#include "shell/VMainFrame.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "databar/VTreeDialogbar.h"
#include "datamodel/IDataManagementControl.h"
#include "datamodel/VData.h"
#include "datamodel/VObservationNode.h"
#include "datamodel/VTreeNode.h"
#include "foundation/IStreamPersistent.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/DialogBar.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/MdiChild.h"
#include "platform/fw/ToolBar.h"
#include "platform/fw/View.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/richtext/RichFormats.h"
#include "platform/store/AppProfile.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FolderLock.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "realtime/VEventManager.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgValdrinTessark.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VFormatBar.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkSource.h"
#include "views/VProgressStatusBar.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"

FW_DEFINE_CLASS(VMainFrame, plat::fw::MdiFrame);

namespace {

using plat::fw::cbrs::kAlignBottom;
using plat::fw::cbrs::kAlignLeft;
using plat::fw::cbrs::kAlignTop;
using plat::fw::cbrs::kBorderBottom;
using plat::fw::cbrs::kBorderTop;
using plat::fw::cbrs::kFlyBy;
using plat::fw::cbrs::kHideInPlace;
using plat::fw::cbrs::kSizeDynamic;
using plat::fw::cbrs::kToolTips;

// Whether the active report's active pane can make a link of itself.
bool ActivePaneMakesLinks() {
  VPanedWndFrame* frame = GetActiveFrameResource().GetActiveFrame();
  return frame != nullptr && frame->GetDocument() != nullptr &&
         VHyperlinkSource::IsHyperlinkSource(frame->active_view()) != nullptr;
}

// The toolbar of the document template: File New, Open and Save; Cut, Copy and Paste; Print;
// About. 0 stands for a separator.
constexpr std::array<uint32_t, 10> kToolBarButtons{0xE100, 0xE101, 0xE103, 0,      0xE123,
                                                   0xE122, 0xE125, 0,      0xE107, 0xE140};

// The viewer's toolbar: Open; Connect, Move pane, Remove pane; Go Back, Go Forward;
// Presentation Mode; About.
constexpr std::array<uint32_t, 12> kViewerToolBarButtons{0xE101, 0, 33181, 32775, 32777, 0, 32779,
                                                         32778,  0, 33012, 0,     0xE140};

// The format bar's slots: four placeholders (the font name and size boxes go there), bold,
// italic, underline, colour, alignment, bullets and the two indents.
constexpr std::array<uint32_t, 16> kFormatBarButtons{
    0, 0, 0, 0, 32822, 32824, 32825, 32826, 0, 32827, 32828, 32829, 0, 32830, 33119, 33118};

// The faces the format bar's font box offers: those the drawing layer renders.
constexpr const char* kFormatBarFaces[] = {"Arial", "Courier New", "MS Sans Serif", "Tahoma",
                                           "Times New Roman"};

// The message pane and the CAP, NUM and SCRL indicators.
constexpr std::array<uint32_t, 4> kIndicators{0, plat::fw::cmd::kIndicatorCaps,
                                              plat::fw::cmd::kIndicatorNum,
                                              plat::fw::cmd::kIndicatorScroll};

}  // namespace

// The active report's active view as a visual target; null when there is none.
static VVisualTarget* ActiveVisualTarget() {
  VPanedWndFrame* report = GetActiveFrameResource().GetActiveFrame();
  plat::fw::View* view = report != nullptr ? report->active_view() : nullptr;
  return dynamic_cast<VVisualTarget*>(view);
}

// Changes the working directory of the whole process, so every relative path opened afterwards
// resolves in the program folder. False means the directory stayed as it was, because no folder is
// set or the change failed; the error code keeps a failure from throwing.
bool EnterProgramFolder() {
  const std::string& folder = VPreferences::Instance().GetProgramFolder();
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::current_path(folder, error);
  return !error;
}

// The script buttons' file: the person's own in the user's folder, else the program folder's
// (the shipped one, resolved against the program folder); edits go to the person's own, so that
// a read-only installation or a build shared by several people keeps each person's buttons.
static std::string ScriptsFileToRead() {
  const std::string& user = VPreferences::Instance().GetUserFolder();
  if (!user.empty()) {
    std::string own = user + "/" + VMainFrame::kScriptsFile;
    if (plat::files::file_exists(own)) return own;
  }
  // This is a bare name, so it finds the shipped file only after EnterProgramFolder has run. Once
  // the user's folder holds a file of its own, this line is no longer reached.
  return VMainFrame::kScriptsFile;
}

static std::string ScriptsFileToWrite() {
  const std::string& user = VPreferences::Instance().GetUserFolder();
  if (user.empty()) return VMainFrame::kScriptsFile;
  // A folder that already exists is no error, and a real failure is left to show itself when the
  // file cannot be written.
  std::error_code ignored;
  std::filesystem::create_directories(user, ignored);
  return user + "/" + VMainFrame::kScriptsFile;
}

VMainFrame::VMainFrame(uint32_t resource_id, bool viewer)
    : resource_id_(resource_id), viewer_(viewer) {
  MapCommands();
}

const char* VMainFrame::GetBarStateSection() const {
  return viewer_ ? kViewerBarStateSection : kBarStateSection;
}

void VMainFrame::MapCommands() {
  // Handlers fetch the bar pointer each time they run instead of capturing it here. This method is
  // called from the constructor, before OnCreate has made any bar, so a captured pointer would
  // stay null.
  const auto bar_visible = [](plat::fw::ControlBar* bar) {
    return bar != nullptr && bar->has_window() && bar->is_visible();
  };
  on_command(kCmdToggleDataBar, [this](uint32_t) { OnToggleDataBar(); });
  on_update(kCmdToggleDataBar, [this, bar_visible](plat::fw::CommandState& state) {
    state.set_check(bar_visible(data_bar_.get()));
  });
  on_command(kCmdToggleTimeBar, [this](uint32_t) { OnToggleTimeBar(); });
  on_update(kCmdToggleTimeBar, [this, bar_visible](plat::fw::CommandState& state) {
    state.set_check(bar_visible(time_bar_.get()));
  });
  on_command(kCmdToggleFormatBar, [this](uint32_t) { OnToggleFormatBar(); });
  on_update(kCmdToggleFormatBar, [this, bar_visible](plat::fw::CommandState& state) {
    state.set_check(bar_visible(format_bar_.get()));
  });
  on_command(kCmdToggleTitleBar, [this](uint32_t) { OnToggleTitleBar(); });
  // The title bar is hidden only in full screen, so the check mark is simply the opposite of that
  // flag.
  on_update(kCmdToggleTitleBar,
            [this](plat::fw::CommandState& state) { state.set_check(!full_screen_); });
  on_command(kCmdToggleMenuBar, [this](uint32_t) { OnToggleMenuBar(); });
  on_command(kCmdToggleAll, [this](uint32_t) { OnToggleAll(); });
  if (!viewer_) MapDataManagerCommands();
  MapDataObjectCommands();
  if (!viewer_) {
    on_command(kCmdToggleAverageWithinTrial,
               [](uint32_t) { VPreferences::Instance().ToggleTrajectoryAveraging(); });
  }
  // Lock View: the active report's active view keeps what it shows; greyed without such a view.
  on_command(VVisualTarget::kCommandLockView, [](uint32_t) {
    if (VVisualTarget* view = ActiveVisualTarget()) view->SetLocked(!view->IsLocked());
  });
  on_update(VVisualTarget::kCommandLockView, [](plat::fw::CommandState& state) {
    VVisualTarget* view = ActiveVisualTarget();
    state.enable(view != nullptr);
    state.set_check(view != nullptr && view->IsLocked() ? 1 : 0);
  });
  on_command(kCmdViewToolBar, [this](uint32_t) { ToggleBar(toolbar_.get()); });
  on_update(kCmdViewToolBar, [this, bar_visible](plat::fw::CommandState& state) {
    state.set_check(bar_visible(toolbar_.get()));
  });
  on_command(kCmdViewStatusBar, [this](uint32_t) { ToggleBar(status_bar_.get()); });
  on_update(kCmdViewStatusBar, [this, bar_visible](plat::fw::CommandState& state) {
    state.set_check(bar_visible(status_bar_.get()));
  });
}

// The window is destroyed here, while the object is still a VMainFrame, so the destroy message
// reaches window_proc above and OnDestroy can save. In the base class destructor the override
// would no longer be called.
VMainFrame::~VMainFrame() {
  // The bars' windows are children of the frame; each bar object goes with its window.
  if (has_window()) destroy();
}

// ---------------------------------------------------------------- creation

plat::ui::LResult VMainFrame::window_proc(uint32_t message, plat::ui::WParam wparam,
                                          plat::ui::LParam lparam) {
  switch (message) {
    case plat::ui::msg::kCreate: {
      // The framework's part comes first because the bars made in OnCreate need a working frame.
      // An answer of -1 makes the creation of the window fail, whether the framework or OnCreate
      // gives it.
      plat::ui::LResult result = MdiFrame::window_proc(message, wparam, lparam);
      if (result == -1) return -1;
      return OnCreate() ? 0 : -1;
    }
    case plat::ui::msg::kDestroy:
      // Runs before the framework handles the message, so scripts and bar layout are saved while
      // the bars are still there to be asked.
      OnDestroy();
      break;
    case plat::ui::msg::kSetFocus:
      OnDataManagerFrameFocus();
      break;
    case plat::ui::msg::kInitMenu:
      if (wparam != 0) OnInitMenu(*reinterpret_cast<plat::menu::Menu*>(wparam));
      break;
    case plat::ui::msg::kInitMenuPopup: {
      if (wparam == 0) break;
      // The framework lists the reports first; "More Windows..." goes after them.
      auto& popup = *reinterpret_cast<plat::menu::Menu*>(wparam);
      DropMoreWindows(popup);
      const plat::ui::LResult result = MdiFrame::window_proc(message, wparam, lparam);
      ListMoreWindows(popup);
      return result;
    }
    case plat::ui::msg::kRenderFormat:
    case plat::ui::msg::kRenderAllFormats:
      // The node image stays in the frame's own buffer; nothing is rendered.
      return 0;
    case plat::ui::msg::kDestroyClipboard:
      // Another program took the clipboard: the copied nodes are no longer offered. The frame's
      // own emptying before it offers new nodes keeps them.
      if (!offering_nodes_) node_buffer_.reset();
      return 0;
    case plat::ui::msg::kCommand:
      // The format bar's boxes speak through the bar, which passes their notices on.
      if (lparam != 0 &&
          OnFormatBoxCommand(plat::ui::low_word(wparam), plat::ui::high_word(wparam)))
        return 0;
      break;
    case plat::ui::msg::kNotify:
      if (wparam == kFormatBarId) return ForwardFormatNotify(wparam, lparam);
      break;
    case kEventManagerMessage:
      if (viewer_) break;
      OnEventManagerMessage(static_cast<uint32_t>(wparam));
      return 0;
    default:
      break;
  }
  return MdiFrame::window_proc(message, wparam, lparam);
}

// Each step relies on those before it: script buttons are appended to the finished toolbar, the
// data bar receives images made earlier, and the stored layout is loaded once all bars exist.
// False makes the window's creation fail, so it is kept for a bar that cannot be made; a missing
// key table or toolbar bitmap does not stop the start.
bool VMainFrame::OnCreate() {
  if (!CreateToolBar()) return false;
  // The template's key strokes, where the resources carry a table of that id.
  load_accel_table(resource_id_);
  if (viewer_) {
    // Bare file names resolve in the program folder from here on, as after the script buttons.
    EnterProgramFolder();
  } else {
    CreateScriptButtons();
  }
  CreateElementImages();

  status_bar_ = std::make_unique<VProgressStatusBar>();
  if (!status_bar_->create(*this, kAlignBottom | kBorderTop, plat::fw::kIdStatusBar) ||
      !status_bar_->SetIndicators(kIndicators)) {
    return false;
  }

  if (!viewer_ && !CreateFormatBar()) return false;

  // The frame has to accept docking before a bar is docked to it, and a bar has to name the sides
  // it allows. Both tool bars accept the top only. The format bar does not exist in the viewer,
  // hence the tests.
  enable_docking(plat::fw::cbrs::kAlignAny);
  if (format_bar_) format_bar_->enable_docking(kAlignTop);
  toolbar_->enable_docking(kAlignTop);
  if (format_bar_) dock_control_bar(format_bar_.get(), plat::fw::DockSide::Top);
  dock_control_bar(toolbar_.get(), plat::fw::DockSide::Top);

  data_bar_ = std::make_unique<VTreeDialogbar>(viewer_);
  data_bar_->SetElementImages(GetElementImages());
  if (!data_bar_->Create(*this)) return false;
  time_bar_ = std::make_unique<VTimeDialogBar>();
  if (!time_bar_->create(*this, resources::ids::kDialogTimeBar, kAlignBottom,
                         resources::ids::kDialogTimeBar)) {
    return false;
  }
  time_bar_->InitBar();

  data_bar_->CreateTabs(VValdrinApp::GetApp());

  // The new flags are added to the style the toolbar already has, so the border chosen at its
  // creation stays.
  toolbar_->set_bar_style(toolbar_->bar_style() | kAlignTop | kFlyBy | kToolTips | kSizeDynamic);

  // Loading comes after the last bar is made, since a stored position can only be given to a bar
  // that exists. Without an application or a profile the layout built above stands.
  if (plat::fw::Application* app = plat::fw::Application::current()) {
    if (app->profile() != nullptr) load_bar_state(*app->profile(), GetBarStateSection());
  }

  // The returned id is kept for OnDestroy, which stops the timer only when the id is not zero.
  playback_timer_ =
      plat::ui::set_timer(handle(), kPlaybackTimerId, kPlaybackTimerPeriod, TimerProc);

  if (viewer_) {
    // The viewer starts with the data bar hidden, whatever the stored layout says.
    show_control_bar(data_bar_.get(), false);
    return true;
  }

  // A zero id means the format could not be registered. The data manager is then not created, and
  // CanPasteNodes answers false for the whole session.
  clipboard_format_ = plat::ui::register_clipboard_format(
      plat::res::load_string(resources::ids::kShellClipboardFormat));
  // The data-management dialog, once the format is registered; a first start registers the
  // control installed with the program, as an installation does.
  if (clipboard_format_ != 0) CreateDataManager(false);
  return true;
}

bool VMainFrame::CreateToolBar() {
  toolbar_ = std::make_unique<plat::fw::ToolBar>();
  if (!toolbar_->create(*this, kAlignTop | kBorderBottom, plat::fw::kIdToolBar)) return false;
  if (viewer_) {
    toolbar_->set_buttons(kViewerToolBarButtons);
  } else {
    toolbar_->set_buttons(kToolBarButtons);
  }
  // The template's bitmap, where the resources carry one; the buttons work without images.
  toolbar_->load_bitmap(resource_id_);
  return true;
}

void VMainFrame::CreateScriptButtons() {
  VValdrinApp* app = VValdrinApp::GetApp();
  if (app == nullptr || !app->GetScriptImages()) return;
  const plat::gfx::Bitmap& images = *app->GetScriptImages();
  // Excludes an empty image, whose height would be the divisor on the next line.
  if (images.height() <= 0) return;
  // The pictures are squares side by side, so the width divided by the height gives the number of
  // buttons: a strip of 160 by 16 makes 10. This count is the upper limit for every script index
  // in the class.
  script_count_ = images.width() / images.height();
  const int32_t first_image = toolbar_->add_images(images);
  toolbar_->append_button(0, plat::fw::tbb::kSeparator, 0);
  script_titles_.clear();
  script_links_.clear();
  for (int32_t i = 0; i < script_count_; ++i) {
    // Command ids follow each other without gaps, so an id minus kFirstScriptCommand is the index
    // of the script; message_string depends on that. Buttons start out marked, which stands for
    // having no script. If the pictures could not be added, the button gets -1 and no image.
    toolbar_->append_button(kFirstScriptCommand + static_cast<uint32_t>(i), plat::fw::tbb::kButton,
                            first_image < 0 ? -1 : first_image + i,
                            plat::fw::tbs::kEnabled | plat::fw::tbs::kMarked);
    script_titles_.push_back(UnassignedTitle(i));
    script_links_.emplace_back();
  }
  // From here on bare file names resolve in the program folder.
  EnterProgramFolder();
  // Reading assigns by index into the title and link lists, so it has to wait until the loop above
  // has filled them to full length.
  ReadScriptsFile();
  // Takes a record of every button as it was after loading. Later, a button whose record still
  // equals this one counts as unchanged here, and TakeInScriptsWrittenElsewhere may replace it
  // with what the file then holds.
  script_stored_.clear();
  for (int32_t i = 0; i < script_count_; ++i) script_stored_.push_back(ScriptRecord(i));
}

void VMainFrame::ReadScriptsFile() {
  std::optional<std::string> text =
      plat::files::read_whole_file(ScriptsFileToRead(), plat::files::whole_file_limit::kSettings);
  // No readable file is an ordinary case, such as a first start: the buttons keep their numbered
  // titles and no message appears.
  if (!text) return;
  std::istringstream file(std::move(*text));
  try {
    VObjectStreamerIOStream stream(file, nullptr, nullptr, std::string());
    ReadScripts(stream);
  } catch (const VStreamError& error) {
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    for (auto& link : script_links_) link.reset();
  }
}

bool VMainFrame::CreateFormatBar() {
  format_bar_ = std::make_unique<plat::fw::ToolBar>();
  if (!format_bar_->create(
          *this,
          kAlignTop | kBorderTop | kBorderBottom | kFlyBy | kToolTips | kSizeDynamic | kHideInPlace,
          kFormatBarId)) {
    return false;
  }
  format_bar_->set_buttons(kFormatBarButtons);
  // The button and picture sizes are set before the bitmap is loaded, so the strip is divided into
  // pictures 16 wide.
  format_bar_->set_sizes({23, 22}, {16, 16});
  format_bar_->load_bitmap(kFormatBarBitmap);
  format_bar_->set_text(plat::res::load_string(resources::ids::kShellFormatBarTitle));
  format_boxes_ = std::make_unique<VFormatBar>();
  if (!format_boxes_->Create(format_bar_->handle(), handle())) {
    // The bar is usable without its two boxes, so this failure does not stop the start. The
    // methods that work with the boxes test the pointer first, which is why it has to be null
    // rather than point to an object that was only partly created.
    format_boxes_.reset();
    return true;
  }
  // The faces the drawing layer renders, each a scalable (TrueType) font.
  std::vector<VFontComboBox::SFontItem> faces;
  for (const char* face : kFormatBarFaces) {
    VFontComboBox::SFontItem item;
    item.face = face;
    item.type = 0x200;
    faces.push_back(item);
  }
  format_boxes_->FontBox().FillFontList(faces);
  PositionFormatBoxes();
  return true;
}

void VMainFrame::PositionFormatBoxes() {
  if (!format_boxes_ || !format_bar_) return;
  const plat::Rect font = plat::ui::window_rect_in_parent(format_boxes_->FontBox().handle());
  const plat::Rect size = plat::ui::window_rect_in_parent(format_boxes_->SizeBox().handle());
  // Slots 0 and 2 become separators as wide as their boxes, which pushes the following buttons to
  // the right. Both widths are set before either box is placed, because the position of slot 2
  // depends on the width of slot 0.
  format_bar_->set_button_info(0, VFormatBar::kFontBoxId, plat::fw::tbb::kSeparator, font.width());
  format_bar_->set_button_info(2, VFormatBar::kSizeBoxId, plat::fw::tbb::kSeparator, size.width());
  const auto place = [this](plat::Handle box, int32_t index) {
    const plat::Rect slot = format_bar_->item_rect(index);
    const plat::Rect now = plat::ui::window_rect_in_parent(box);
    // The edit field is what is centred: the drop-down list hangs below it.
    const int32_t field = std::min(now.height(), format_bar_->button_size().cy);
    // Centres the visible field in its slot: a field 20 high in a slot 22 high starts one pixel
    // below the slot's top. The height of the box is capped at the button height, so a rectangle
    // that includes the drop-down list does not push the field above the bar.
    const int32_t top = slot.top + (slot.height() - field) / 2;
    plat::ui::move_window(box, {slot.left, top, slot.left + now.width(), top + now.height()});
  };
  place(format_boxes_->FontBox().handle(), 0);
  place(format_boxes_->SizeBox().handle(), 2);
}

bool VMainFrame::OnFormatBoxCommand(uint32_t id, uint32_t code) {
  if (!format_boxes_) return false;
  if (id == VFormatBar::kFontBoxId) {
    // The chosen font takes effect when the box loses the focus, so half-typed names are not
    // applied. Other notices of the box are claimed but need no action.
    if (code == plat::ctl::cbn::kKillFocus) format_boxes_->ApplyFont();
    return true;
  }
  if (id == VFormatBar::kSizeBoxId) {
    if (code == plat::ctl::cbn::kKillFocus) format_boxes_->ApplySize();
    // The sizes on offer depend on the font, so the list is rebuilt each time it opens. The last
    // size is read before the refill and set again after it, since filling replaces the entries. A
    // typed name that matches no listed font exactly gives an empty face name.
    if (code == plat::ctl::cbn::kDropDown) {
      VFontComboBox& fonts = format_boxes_->FontBox();
      const int exact = fonts.FindStringExact(fonts.CurrentText());
      const VFontComboBox::SFontItem* item = exact >= 0 ? fonts.ItemAt(exact) : nullptr;
      VSizeComboBox& sizes = format_boxes_->SizeBox();
      const int32_t last = sizes.LastTwipSize();
      sizes.FillSizeList(item != nullptr ? item->face : std::string());
      sizes.SetTwipSize(last);
    }
    return true;
  }
  return false;
}

plat::ui::LResult VMainFrame::ForwardFormatNotify(plat::ui::WParam wparam,
                                                  plat::ui::LParam lparam) {
  plat::fw::MdiChild* child = active_child();
  plat::fw::View* view = child != nullptr ? child->active_view() : nullptr;
  // Without an active view there is no one to answer, and 0 is returned. Otherwise the view's own
  // answer goes back unchanged as the result of the bar's notice.
  if (view == nullptr || !view->has_window()) return 0;
  return plat::ui::send_message(view->handle(), plat::ui::msg::kNotify, wparam, lparam);
}

void VMainFrame::on_idle_update() {
  MdiFrame::on_idle_update();
  if (!format_boxes_ || !format_bar_ || !format_bar_->has_window()) return;
  const plat::Handle focus = plat::ui::focus_window();
  // While the user is in one of the boxes, or in the edit field inside it, the boxes are left
  // alone. Syncing then would overwrite the text being typed, because this method runs whenever
  // the program is idle.
  for (plat::Handle box : {format_boxes_->FontBox().handle(), format_boxes_->SizeBox().handle()}) {
    if (focus != plat::kNullHandle && (focus == box || plat::ui::is_child(box, focus))) return;
  }
  format_boxes_->SyncToView();
}

// ---------------------------------------------------------------- destruction

void VMainFrame::OnDestroy() {
  // The working directory may have changed since the start, and the script file can be a bare
  // name, so the program folder is entered again before anything is written.
  EnterProgramFolder();
  if (!viewer_) WriteScriptsFile();
  if (plat::fw::Application* app = plat::fw::Application::current()) {
    if (app->profile() != nullptr) save_bar_state(*app->profile(), GetBarStateSection());
  }
  // The timer is stopped while the window handle it belongs to is still valid, and the id is
  // cleared so that it cannot be stopped twice.
  if (playback_timer_ != 0) {
    plat::ui::kill_timer(handle(), playback_timer_);
    playback_timer_ = 0;
  }
  DestroyDataManager();
}

void VMainFrame::WriteScriptsFile() {
  // The record is made in memory and put in place whole: an interrupted write leaves the
  // previous file as it was. A file that cannot be written is skipped silently. The person's
  // other program writes the same file: what it assigned or deleted there since this program
  // read the file stays, except on the buttons this program changed.
  const std::string path = ScriptsFileToWrite();
  // The lock is held until the method returns, so it spans both the reading of the file and its
  // replacement. Otherwise another program could write in between, and its changes would be lost.
  const plat::store::FolderLock lock(plat::store::folder_of(path));
  // The file read here need not be the one written below: until the user has a file of their own,
  // the shipped one is merged in and the result goes to the user's folder.
  TakeInScriptsWrittenElsewhere(ScriptsFileToRead());
  std::ostringstream image;
  try {
    VObjectStreamerIOStream stream(image, nullptr, nullptr, 0, std::string());
    WriteScripts(stream);
    stream.Flush();
  } catch (const VStreamError&) {
    return;
  }
  if (!plat::store::replace_file_contents(path, image.str())) return;
  // The comparison records move forward only after the file is in place. If the write fails,
  // buttons changed here still differ from their records and keep their priority at the next
  // attempt.
  for (int32_t i = 0; i < script_count_; ++i) script_stored_[i] = ScriptRecord(i);
}

// Turns a button into bytes that can be compared as a string. The title is part of them, so
// renaming a script counts as a change just as replacing its link does. A button without a script
// gives an empty string whatever its title says.
std::string VMainFrame::ScriptRecord(int32_t index) const {
  if (!script_links_[index]) return {};
  std::ostringstream bytes;
  try {
    VObjectStreamerIOStream stream(bytes, nullptr, nullptr, 0, std::string());
    stream.WriteString(script_titles_[index]);
    stream.WriteObject(*script_links_[index]);
    stream.Flush();
  } catch (const VStreamError&) {
    // A link that cannot be written is written by no one: it counts as changed here.
    return "?";
  }
  return bytes.str();
}

void VMainFrame::TakeInScriptsWrittenElsewhere(const std::string& path) {
  if (script_count_ == 0) return;
  std::optional<std::string> text =
      plat::files::read_whole_file(path, plat::files::whole_file_limit::kSettings);
  // Without a readable file there is nothing to merge, and the scripts in memory go out as they
  // are.
  if (!text) return;
  // The file's scripts, read as the start reads them, into buttons of their own.
  std::vector<std::string> titles(static_cast<size_t>(script_count_));
  std::vector<std::unique_ptr<IStreamPersistent>> links(static_cast<size_t>(script_count_));
  // ReadScripts writes into the member lists, so they are exchanged for blank ones while the file
  // is read. The second exchange, after the read, brings this program's scripts back and leaves
  // the file's in the local lists. It has to happen on failure as well, so it stands before the
  // test of the result.
  std::swap(titles, script_titles_);
  std::swap(links, script_links_);
  bool read = true;
  try {
    std::istringstream file(std::move(*text));
    VObjectStreamerIOStream stream(file, nullptr, nullptr, std::string());
    ReadScripts(stream);
  } catch (const VStreamError&) {
    // A damaged file gives nothing to keep: this program's scripts go as they are.
    read = false;
  }
  std::swap(titles, script_titles_);
  std::swap(links, script_links_);
  if (!read) return;
  // Merges button by button. Suppose 0, 1 and 2 had scripts at the start, 1 was then edited here
  // and the other program deleted 2: buttons 0 and 2 take the file's state, so 2 becomes
  // unassigned, while 1 keeps the edit made here.
  for (int32_t i = 0; i < script_count_; ++i) {
    // A button changed here keeps this program's script.
    if (ScriptRecord(i) == script_stored_[i]) {
      script_links_[i] = std::move(links[i]);
      script_titles_[i] = script_links_[i] ? titles[i] : UnassignedTitle(i);
    }
    // ReadScripts also changed marks on the real toolbar during the exchange, so each mark is set
    // again from the link the button ended up with.
    SetScriptButtonMarked(i, !script_links_[i]);
  }
}

// ---------------------------------------------------------------- scripts

std::string VMainFrame::UnassignedTitle(int32_t index) const {
  // Indexes start at 0 but the title counts from 1, so the first button is number 1.
  return plat::res::format_message(plat::res::load_string(resources::ids::kShellUnassignedScript),
                                   {index + 1});
}

void VMainFrame::SetScriptButtonMarked(int32_t index, bool marked) {
  const int32_t button =
      toolbar_->command_to_index(kFirstScriptCommand + static_cast<uint32_t>(index));
  if (button < 0) return;
  // The call sets the whole state, not a single flag. Enabled therefore has to be repeated each
  // time, or changing the mark would grey the button.
  toolbar_->set_button_state(button,
                             plat::fw::tbs::kEnabled | (marked ? plat::fw::tbs::kMarked : 0u));
}

void VMainFrame::SetScriptLink(int32_t index, const std::string& title,
                               std::unique_ptr<IStreamPersistent> link) {
  if (index < 0 || index >= script_count_) return;
  script_titles_[index] = title;
  // Noted before the move, after which link is null in either case. A null link is allowed and
  // turns the button back into a marked, unassigned one, with the title the caller gave.
  const bool assigned = link != nullptr;
  script_links_[index] = std::move(link);
  SetScriptButtonMarked(index, !assigned);
}

// Reads a version byte and then a chain of records, each announced by a true flag and made of
// index, title and link; a false flag ends the chain. A stream error is left to the caller, which
// must expect some buttons to be filled already. If an index occurs twice, the later record wins.
void VMainFrame::ReadScripts(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kScriptsVersion) stream.FailUnknownVersion(version);
  bool present = false;
  stream.ReadBool(present);
  while (present) {
    int32_t index = 0;
    std::string title;
    std::unique_ptr<IStreamPersistent> link;
    stream.ReadInt(index);
    stream.ReadString(title);
    stream.ReadObject(link);
    // A record for a button that does not exist is read completely and then dropped, so the next
    // flag is still found in its place. With 10 buttons, index 12 is such a record.
    if (index >= 0 && index < script_count_) {
      script_titles_[index] = title;
      script_links_[index] = std::move(link);
      SetScriptButtonMarked(index, false);
    }
    stream.ReadBool(present);
  }
}

// Must stay the mirror of ReadScripts. Unassigned buttons are left out, which is why each record
// carries its index: scripts on 0 and 3 give the version, a true flag with record 0, a true flag
// with record 3, and the closing false flag.
void VMainFrame::WriteScripts(VObjectStreamer& stream) {
  stream.WriteByte(kScriptsVersion);
  for (int32_t i = 0; i < script_count_; ++i) {
    if (!script_links_[i]) continue;
    stream.WriteBool(1);
    stream.WriteUInt(static_cast<uint32_t>(i));
    stream.WriteString(script_titles_[i]);
    stream.WriteObject(*script_links_[i]);
  }
  stream.WriteBool(0);
}

void VMainFrame::DeleteScript(int32_t index) {
  if (index < 0 || index >= script_count_ || !script_links_[index]) return;
  const int answer = plat::prompt::message_box(resources::ids::kShellDeleteScript,
                                               plat::prompt::kYesNo, plat::prompt::kIconQuestion);
  // Anything but Yes keeps the script. The deletion stays in memory until WriteScriptsFile runs;
  // there the button's empty record differs from the stored one, so the copy still in the file
  // does not come back.
  if (answer != plat::prompt::kAnswerYes) return;
  script_links_[index].reset();
  script_titles_[index] = UnassignedTitle(index);
  SetScriptButtonMarked(index, true);
}

// ---------------------------------------------------------------- bars and full screen

void VMainFrame::ToggleBar(plat::fw::ControlBar* bar) {
  // Covers bars that were never made, such as the viewer's format bar, whose command then does
  // nothing.
  if (bar == nullptr || !bar->has_window()) return;
  show_control_bar(bar, !bar->is_visible());
}

void VMainFrame::OnToggleDataBar() { ToggleBar(data_bar_.get()); }
void VMainFrame::OnToggleTimeBar() { ToggleBar(time_bar_.get()); }
void VMainFrame::OnToggleFormatBar() { ToggleBar(format_bar_.get()); }

void VMainFrame::OnToggleTitleBar() {
  plat::fw::MdiChild* report = GetActiveFrameResource().GetActiveFrame();
  if (!full_screen_) {
    plat::Rect screen = plat::ui::desktop_rect();
    // The window is made larger than the desktop on every side, so its borders lie outside the
    // screen. With a margin of 4, a desktop of 1920 by 1080 gives -4 to 1924 across and -4 to 1084
    // down.
    screen = {screen.left - kFullScreenMargin, screen.top - kFullScreenMargin,
              screen.right + kFullScreenMargin, screen.bottom + kFullScreenMargin};
    // The position is saved before the window is changed, for the way back.
    saved_rect_ = plat::ui::window_rect(handle());
    plat::ui::modify_style(handle(), plat::ui::ws::kCaption, 0);
    if (report != nullptr && report->has_window()) {
      plat::ui::modify_style(report->handle(), plat::ui::ws::kCaption, 0);
      // Remembers whether the report was maximised already. Leaving full screen then restores the
      // report's size only if entering it was what maximised the report.
      report_was_maximised_ = report->is_maximized();
      if (!report_was_maximised_) maximize_child(report, true);
    }
    // Removing the caption style does not by itself make the system measure the window's frame
    // again; the frame-changed flag asks for that. The same flag is needed on the way back.
    plat::ui::set_window_pos(handle(), plat::ui::kInsertTop, screen, plat::ui::swp::kFrameChanged);
    full_screen_ = true;
  } else {
    plat::ui::modify_style(handle(), 0, plat::ui::ws::kCaption);
    if (report != nullptr && report->has_window()) {
      plat::ui::modify_style(report->handle(), 0, plat::ui::ws::kCaption);
      if (!report_was_maximised_) maximize_child(report, false);
    }
    plat::ui::set_window_pos(handle(), plat::ui::kInsertTop, saved_rect_,
                             plat::ui::swp::kFrameChanged);
    full_screen_ = false;
  }
  recalc_layout();
}

bool VMainFrame::HasMenuBar() const { return plat::ui::window_menu(handle()) != nullptr; }

void VMainFrame::OnToggleMenuBar() {
  if (HasMenuBar()) {
    // The menu that set_menu hands back is kept in saved_menu_, which owns it while it is hidden.
    // Showing it moves it back to the window. With neither a menu nor a saved one, only the layout
    // is recalculated.
    saved_menu_ = plat::ui::set_menu(handle(), nullptr);
  } else if (saved_menu_) {
    plat::ui::set_menu(handle(), std::move(saved_menu_));
  }
  recalc_layout();
}

void VMainFrame::OnToggleAll() {
  // This flips full_screen_ first, so the test below already sees the new state: true means that
  // full screen has just been entered and the bars have to go.
  OnToggleTitleBar();
  const auto visible = [](plat::fw::ControlBar* bar) {
    return bar != nullptr && bar->has_window() && bar->is_visible();
  };
  if (full_screen_) {
    // A presentation shown full screen shows no caret in its text.
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    if (report != nullptr && report->IsPresentationMode()) ShowTextCarets(false);
    if (HasMenuBar()) OnToggleMenuBar();
    if (visible(data_bar_.get())) show_control_bar(data_bar_.get(), false);
    if (visible(time_bar_.get())) show_control_bar(time_bar_.get(), false);
    // The toolbar and the status bar are hidden through their menu commands, which toggle. The
    // visibility test is therefore essential: without it a hidden bar would appear.
    if (visible(toolbar_.get())) send(plat::ui::msg::kCommand, kCmdViewToolBar, 0);
    if (visible(status_bar_.get())) send(plat::ui::msg::kCommand, kCmdViewStatusBar, 0);
    if (visible(format_bar_.get())) show_control_bar(format_bar_.get(), false);
  } else {
    ShowTextCarets(true);
    if (!HasMenuBar()) OnToggleMenuBar();
    // Coming back shows all five bars, including one that was hidden before full screen was
    // entered; the earlier state is not recorded.
    plat::fw::ControlBar* bars[] = {data_bar_.get(), time_bar_.get(), toolbar_.get(),
                                    status_bar_.get(), format_bar_.get()};
    for (plat::fw::ControlBar* bar : bars) {
      if (bar != nullptr && bar->has_window() && !bar->is_visible()) show_control_bar(bar, true);
    }
  }
}

void VMainFrame::ShowTextCarets(bool show) {
  // The default is set even when no report is open, so it also holds for text views made later.
  // The loop then brings the existing text views of the active report into line and skips panes of
  // other kinds.
  VViewText::SetCaretShownDefault(show);
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (report == nullptr) return;
  for (plat::fw::View* view : report->views()) {
    auto* text = dynamic_cast<VViewText*>(view);
    if (text == nullptr) continue;
    text->SetCaretPosition(-1);
    text->ShowTextCaret(show);
  }
}

// ---------------------------------------------------------------- the node clipboard

bool VMainFrame::OpenClipboard() {
  // The frame's handle makes this window the owner once the clipboard is emptied, so the destroy
  // notice comes here. Each true answer has to be matched by close_clipboard on every path, or
  // other programs stay locked out.
  if (plat::ui::open_clipboard(handle())) return true;
  plat::prompt::message_box(resources::ids::kShellClipboardBusy);
  return false;
}

void VMainFrame::StoreClipboardNode(VRef<VTreeNode> node) {
  // The old copy goes first, so a failed write leaves no buffer at all. CopyNodeToClipboard tests
  // exactly that to learn whether the node was stored.
  node_buffer_.reset();
  IStreamDocument* document = GetActiveFrameResource().GetActiveDocument();
  // The node is written twice: once into a counter that finds the length, then into the real
  // stream, which is given that length when it is made. Both passes have to write the same
  // content.
  VObjectByteCounter counter(document);
  node->Write(counter);
  std::ostringstream image;
  try {
    VObjectStreamerIOStream stream(image, document, nullptr, counter.GetCount(), std::string());
    node->Write(stream);
    stream.Flush();
  } catch (const VStreamError& error) {
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  node_buffer_ = std::make_unique<std::string>(image.str());
  // The names the copy stores are the copied report's: a paste into another report finds the
  // files from the copied report's folder, and that report's save takes them into its own.
  node_buffer_folder_ = document != nullptr ? document->GetStoredFileFolder() : std::string();
}

// The result is not null: with nothing copied it is an empty node tied to the active report, to
// which CopyDataToClipboard can add straight away. A damaged buffer makes Read throw, and that
// error is passed to the caller.
VRef<VTreeNode> VMainFrame::ReadClipboardNode() {
  VRef<VTreeNode> node = MakeRef<VTreeNode>();
  VValdrinViewerDoc* document = GetActiveFrameResource().GetActiveDocument();
  node->SetDataSource(document);
  if (!node_buffer_) return node;
  std::istringstream image(*node_buffer_);
  VObjectStreamerIOStream stream(image, document, nullptr, std::string());
  stream.SetStoredFileFolder(node_buffer_folder_);
  node->Read(stream);
  return node;
}

bool VMainFrame::CopyNodeToClipboard(VRef<VTreeNode> node) {
  if (!OpenClipboard()) return false;
  StoreClipboardNode(std::move(node));
  const bool stored = node_buffer_ != nullptr;
  if (stored) {
    // Emptying sends a destroy notice to the clipboard's owner, which may be this frame from an
    // earlier copy. The flag tells window_proc that the buffer just filled is to survive that
    // notice.
    offering_nodes_ = true;
    plat::ui::empty_clipboard();
    offering_nodes_ = false;
    // Only the format is announced, without data. The node itself stays in node_buffer_, so a
    // paste reads it from there.
    plat::ui::set_clipboard_data(clipboard_format_, std::monostate{});
  }
  plat::ui::close_clipboard();
  return stored;
}

void VMainFrame::CopyDataToClipboard(VDataBarElement* data) {
  if (data == nullptr || !OpenClipboard()) return;
  try {
    // Starts from what was copied before and adds to it, so several calls gather their items in
    // one holder. ClearNodeClipboard is how a new collection begins.
    VRef<VTreeNode> holder = ReadClipboardNode();
    if (auto* folder = dynamic_cast<VTreeNode*>(data)) {
      // A folder goes in as a duplicate, so the original keeps its place in its own tree. A data
      // object is added as it is; an item of any other kind leaves the collection unchanged.
      VRef<VTreeNode> copy = folder->Duplicate(true);
      holder->AddChild(copy.get(), true);
    } else if (auto* object = dynamic_cast<VData*>(data)) {
      holder->AddData(object);
    }
    StoreClipboardNode(std::move(holder));
    plat::ui::set_clipboard_data(clipboard_format_, std::monostate{});
  } catch (const VStreamError& error) {
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
  }
  plat::ui::close_clipboard();
}

// A stream error from a damaged buffer is not caught here, so the caller has to handle it.
VRef<VTreeNode> VMainFrame::PasteNodes() { return ReadClipboardNode(); }

bool VMainFrame::CanPasteNodes() const {
  // Both sides have to agree: the frame must hold nodes and the system clipboard must still offer
  // their format. The check for a zero id keeps an unregistered format from being asked about.
  return node_buffer_ != nullptr && clipboard_format_ != 0 &&
         plat::ui::is_clipboard_format_available(clipboard_format_);
}

void VMainFrame::ClearNodeClipboard() {
  if (!OpenClipboard()) return;
  plat::ui::empty_clipboard();
  plat::ui::close_clipboard();
  // Emptying resets the buffer through the destroy notice only when this window owned the
  // clipboard. The explicit reset covers the case in which another program did.
  node_buffer_.reset();
}

void VMainFrame::SetClipboardHyperlink(VHyperlink* link) {
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (report == nullptr) {
    plat::prompt::message_box(resources::ids::kShellDocumentError);
    return;
  }
  // All parts of the previous link go before the new one is stored, so a new link is not mixed
  // with old texts. Passing null therefore simply clears the copied link, though even that needs
  // an open report.
  link_buffer_.reset();
  text_buffers_.clear();
  text_names_.clear();
  text_typed_.clear();
  clipboard_link_id_ = 0;
  if (link == nullptr) return;
  StoreLinkTexts(*link, *report);
  std::string image;
  try {
    image = WriteObjectImage(*link, report);
  } catch (const VStreamError& error) {
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  link_buffer_ = std::make_unique<std::string>(std::move(image));
  // Set last, so an id is present only together with a complete image of the link.
  clipboard_link_id_ = link->GetId();
}

std::unique_ptr<VHyperlink> VMainFrame::GetClipboardHyperlink(VValdrinViewerDoc* report) {
  if (!link_buffer_ || report == nullptr) return nullptr;
  RestoreLinkTexts(*report);
  std::unique_ptr<IStreamPersistent> object;
  try {
    // The buffer is read but not consumed, so the same link can be pasted any number of times,
    // each time as a new object.
    object = ReadObjectImage(*link_buffer_, report);
  } catch (const VStreamError& error) {
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    return nullptr;
  }
  // The type is tested while the smart pointer still owns the object, so an object of another kind
  // is freed on return. Only then is ownership released and taken over by a pointer of the right
  // type.
  auto* link = dynamic_cast<VHyperlink*>(object.get());
  if (link == nullptr) return nullptr;
  object.release();
  std::unique_ptr<VHyperlink> pasted(link);
  pasted->SetDocument(report);
  return pasted;
}

// ---------------------------------------------------------------- the rest

plat::fw::DialogBar* VMainFrame::GetTimeBar() const { return time_bar_.get(); }

void VMainFrame::RefreshTessarkNode() {
  if (IDataManagementControl* control = IDataManagementControl::Get()) control->RefreshOpenedNode();
}

void VMainFrame::UpdateBars() {
  // The data bar and the status bar are not part of this refresh. A bar that was not made is
  // passed over, so the call is valid in the viewer and during start-up.
  plat::fw::ControlBar* bars[] = {toolbar_.get(), time_bar_.get(), format_bar_.get()};
  for (plat::fw::ControlBar* bar : bars) {
    if (bar != nullptr && bar->has_window()) bar->update_command_states(*this, true);
  }
}

// Expects what WriteTimeBarState produces: the version byte 1, then whatever the time bar writes
// for itself. A new layout needs a new number here and there.
void VMainFrame::ReadTimeBarState(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1) stream.FailUnknownVersion(version);
  if (time_bar_) time_bar_->Read(stream);
}

void VMainFrame::WriteTimeBarState(VObjectStreamer& stream) {
  stream.WriteByte(1);
  if (time_bar_) time_bar_->Write(stream);
}

std::string VMainFrame::message_string(uint32_t id) const {
  // The upper limit keeps the subtraction below inside the title list: with 10 scripts, offsets 0
  // to 9 are titles and offset 10 goes to the framework. Without scripts the range is empty.
  if (id >= kFirstScriptCommand &&
      id < kFirstScriptCommand + static_cast<uint32_t>(script_count_)) {
    return script_titles_[id - kFirstScriptCommand];
  }
  return MdiFrame::message_string(id);
}

plat::fw::DialogBar* VMainFrame::GetDataBar() const { return data_bar_.get(); }

bool VMainFrame::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  // The time bar carries out its own buttons' commands (and their keys) first.
  if (time_bar_ && time_bar_->has_window() && time_bar_->on_cmd_msg(id, code, state)) return true;
  // Update queries arrive in idle time: the data bar follows changes of the data tree lazily,
  // once per change, and the flag starts again from nothing.
  if (code == plat::fw::kCodeUpdate &&
      VObservationNode::GetTreeChangedFlag() != VObservationNode::kTreeUnchanged) {
    // The flag is copied and reset before the bar is refreshed, so a change that the refresh
    // itself causes is not wiped out but handled at the next query.
    const int changed = VObservationNode::GetTreeChangedFlag();
    VObservationNode::ResetTreeChangedFlag();
    if (data_bar_ && data_bar_->has_window()) {
      // The value 2 also has the value list filled anew; for other changes the overlays and the
      // list states are enough.
      if (changed == 2) data_bar_->FillValueList(nullptr);
      data_bar_->UpdateOverlays();
      data_bar_->UpdateListStates();
    }
  }
  // The data bar's commands (the edit commands among them) go to the bar while it has the focus.
  if (data_bar_ && data_bar_->has_window() && data_bar_->on_cmd_msg(id, code, state)) return true;
  if (OnScriptCommand(id, code, state) || OnPaneCommand(id, code, state)) return true;
  if (id == kCmdMoreWindows) {
    if (code == plat::fw::kCodeUpdate && state != nullptr) state->enable(!children().empty());
    if (code == plat::fw::kCodeCommand) OnMoreWindows();
    return code == plat::fw::kCodeUpdate || code == plat::fw::kCodeCommand ||
           code == plat::fw::kCodeProbe;
  }
  // "Create Local Link..." is offered while the active report's active pane can make a link of
  // itself; that pane makes the link.
  if (id == VHyperlinkSource::kCommandCreateHyperlink && code == plat::fw::kCodeUpdate) {
    if (state != nullptr) state->enable(ActivePaneMakesLinks());
    return true;
  }
  // Edit and undo commands have routes of their own, because the focused text control may be the
  // one they are meant for.
  switch (id) {
    case kCmdCut:
    case kCmdCopy:
    case kCmdPaste:
    case kCmdDelete:
      return RouteEditCommand(id, code, state);
    case VValdrinViewerDoc::kCommandUndo:
    case VValdrinViewerDoc::kCommandRedo:
      return RouteUndoCommand(id, code, state);
    default:
      break;
  }
  return MdiFrame::on_cmd_msg(id, code, state);
}

namespace {

// The focused window when it is a text control: an edit field or a rich-edit control.
plat::Handle FocusedTextControl() {
  const plat::Handle focus = plat::ui::focus_window();
  if (focus == plat::kNullHandle) return plat::kNullHandle;
  const std::string kind = plat::ui::window_class_name(focus);
  return kind == "Edit" || kind == plat::richtext::kClassName ? focus : plat::kNullHandle;
}

bool IsRichEdit(plat::Handle window) {
  return plat::ui::window_class_name(window) == plat::richtext::kClassName;
}

// Whether the focused text control has a selection.
bool HasSelection(plat::Handle control) {
  if (IsRichEdit(control)) {
    // A rich-edit control is asked with a message that fills two full-size positions, since its
    // text can be longer than 16-bit positions can express.
    plat::richtext::CharRange range;
    plat::ui::send_message(control, plat::richtext::em::kExGetSel, 0,
                           reinterpret_cast<plat::ui::LParam>(&range));
    return range.max != range.min;
  }
  // An edit field packs the start of the selection into the low word and the end into the high
  // word. Words 3 and 7 mean four selected characters; 5 and 5 mean just a caret.
  const plat::ui::LResult selection = plat::ui::send_message(control, plat::ctl::em::kGetSel, 0, 0);
  return plat::ui::low_word(static_cast<plat::ui::WParam>(selection)) !=
         plat::ui::high_word(static_cast<plat::ui::WParam>(selection));
}

}  // namespace

bool VMainFrame::RouteEditCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  // The data bar has taken the clipboard commands already while its tree or list has the focus
  // (see on_cmd_msg).
  // Then the active report frame, its active view and the report.
  if (MdiFrame::on_cmd_msg(id, code, state)) return true;
  // A focused text field of a pane or a bar cuts, copies, pastes and deletes its own text.
  const plat::Handle text = FocusedTextControl();
  if (code == plat::fw::kCodeUpdate) {
    if (state == nullptr) return false;
    bool enabled = false;
    if (text != plat::kNullHandle) {
      // Read-only fields still allow copying. Pasting needs a writable field, while cutting and
      // deleting need a writable field and a selection.
      const bool writable = (plat::ui::window_style(text) & plat::res::style::kEditReadOnly) == 0;
      switch (id) {
        case kCmdCopy:
          enabled = HasSelection(text);
          break;
        case kCmdPaste:
          enabled = writable;
          break;
        default:
          enabled = writable && HasSelection(text);
          break;
      }
    }
    // Nothing takes the command: the item is greyed.
    state->enable(enabled);
    return true;
  }
  if (text == plat::kNullHandle) return false;
  // Delete has no test of its own: it is the value that remains when the command is none of the
  // other three.
  uint32_t message = plat::ui::msg::kClear;
  if (id == kCmdCut) message = plat::ui::msg::kCut;
  if (id == kCmdCopy) message = plat::ui::msg::kCopy;
  if (id == kCmdPaste) message = plat::ui::msg::kPaste;
  plat::ui::send_message(text, message, 0, 0);
  return true;
}

// Asks the most specific holder of edits first. For a focused rich-edit control that is the view
// around it, then the control's own history, then the active report; any other focused window is
// asked before the report. Without a report the framework decides. Undo and redo take the same
// path and differ in the messages sent to the control.
bool VMainFrame::RouteUndoCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  const bool undo = id == VValdrinViewerDoc::kCommandUndo;
  const plat::Handle focus = plat::ui::focus_window();
  if (focus != plat::kNullHandle && IsRichEdit(focus)) {
    // A rich-edit control undoes its own typing while it can; its view comes first.
    const plat::Handle view = plat::ui::parent_of(focus);
    if (auto* wnd = plat::fw::Wnd::from_handle(view)) {
      if (auto* target = dynamic_cast<plat::fw::CommandTarget*>(wnd)) {
        if (target->on_cmd_msg(id, code, state)) return true;
      }
    }
    // When the control has nothing to undo or redo, the command is not swallowed but falls through
    // to the report, whose older edits can then be undone.
    const bool can =
        plat::ui::send_message(
            focus, undo ? plat::richtext::em::kCanUndo : plat::richtext::em::kCanRedo, 0, 0) != 0;
    if (can) {
      if (code == plat::fw::kCodeUpdate) {
        if (state != nullptr) state->enable(true);
      } else {
        plat::ui::send_message(focus, undo ? plat::richtext::em::kUndo : plat::richtext::em::kRedo,
                               0, 0);
      }
      return true;
    }
  } else if (focus != plat::kNullHandle &&
             plat::dlg::Dialog::from_handle(plat::ui::parent_of(focus)) != nullptr) {
    // A control of a dialog: the dialog keeps its own keys.
    return false;
  } else if (focus != plat::kNullHandle && focus != handle()) {
    // The frame itself is excluded by the condition above, because asking it would lead through
    // on_cmd_msg straight back into this method without end. A focused window that is not a
    // command target gives null here and is passed over.
    if (auto* target = dynamic_cast<plat::fw::CommandTarget*>(plat::fw::Wnd::from_handle(focus))) {
      if (target->on_cmd_msg(id, code, state)) return true;
    }
  }
  // Finally the active report's edits.
  if (VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument()) {
    return report->on_cmd_msg(id, code, state);
  }
  return MdiFrame::on_cmd_msg(id, code, state);
}

void VMainFrame::on_close() {
  VPanedWndFrame* report = GetActiveFrameResource().GetActiveFrame();
  VValdrinViewerDoc* document = report != nullptr ? report->GetDocument() : nullptr;
  if (document != nullptr) {
    // A refusal ends the closing before anything else has been touched, so the program and all its
    // reports stay open.
    if (!document->can_close_frame(report)) return;
    // This report has been dealt with, so its flag is cleared; otherwise the framework's round
    // below would ask about it a second time.
    document->set_modified(false);
  }
  // The framework then asks each other report that holds changes; Cancel keeps them all open.
  if (plat::fw::Application* app = plat::fw::Application::current()) {
    // The framework looks only at each document's modified flag, while a report can also hold
    // changed text. Both are joined into the flag first, so a report in which only text was edited
    // is asked about too. The report handled above is left out, or its cleared flag could be set
    // again.
    for (const auto& doc_template : app->doc_templates()) {
      for (const auto& open : doc_template->documents()) {
        auto* other = dynamic_cast<VValdrinViewerDoc*>(open.get());
        if (other != nullptr && other != document)
          other->set_modified(other->GetModified() != 0 || other->IsTextModified());
      }
    }
  }
  MdiFrame::on_close();
}

void VMainFrame::OnEventManagerMessage(uint32_t number) {
  VValdrinApp* app = VValdrinApp::GetApp();
  // The message is posted, so it can arrive when the application or its event manager does not
  // exist; the number is then dropped.
  if (app != nullptr && app->GetEventManager() != nullptr) {
    app->GetEventManager()->OnPostedEvent(number);
  }
}
