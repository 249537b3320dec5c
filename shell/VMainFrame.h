#pragma once
// The authoring program's multi-document main frame. It makes and owns the toolbar with its row
// of script buttons, the status bar with its progress control, the format bar, the data bar and
// the time bar, and the 20 ms playback timer that ticks the active report's clock. It keeps the
// script buttons' titles and links in "ValdrinScripts.vsc" in the program folder and the bar
// layout in the registry section "VALDRIN_BAR_STATE", and registers the private clipboard format
// "ValdrinClipboard".
//
// Creation (WM_CREATE) fails, and with it the program's start-up, when a bar cannot be made.
// Destruction sets the current folder to the program folder, writes the scripts file, stores the
// bar layout and kills the timer.
//
// Script links are kept as the persistent objects the hyperlink subsystem makes from their type
// names; until it is built none can be read.
//
// User-interface thread only.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VRef.h"
#include "platform/fw/MdiFrame.h"
#include "views/VNavigationKey.h"

namespace plat::menu {
class Menu;
}
namespace plat::gfx {
class ImageList;
}
namespace plat::fw {
class ControlBar;
class MdiChild;
class DialogBar;
class ToolBar;
}  // namespace plat::fw

class IStreamPersistent;
class IStreamView;
class VEventContext;
class VVisualTarget;
class VDataBarElement;
class VTreeNode;
class VObjectStreamer;
class VFormatBar;
class VHyperlink;
class VValdrinViewerDoc;
class VProgressStatusBar;
class VTimeDialogBar;
class VTreeDialogbar;
class VDlgValdrinTessark;
class VTessark;
class VTessarkDlg;

class VMainFrame : public plat::fw::MdiFrame {
  FW_DECLARE_CLASS()

 public:
  // Commands of the frame's own map.
  static constexpr uint32_t kCmdToggleDataBar = 32838;
  static constexpr uint32_t kCmdToggleTimeBar = 32839;
  static constexpr uint32_t kCmdToggleFormatBar = 32818;
  static constexpr uint32_t kCmdToggleTitleBar = 33010;
  static constexpr uint32_t kCmdToggleMenuBar = 33011;
  static constexpr uint32_t kCmdToggleAll = 33168;
  static constexpr uint32_t kCmdToggleAverageWithinTrial = 33167;
  static constexpr uint32_t kCmdViewToolBar = 59392;
  static constexpr uint32_t kCmdViewStatusBar = 59393;
  // The clipboard commands of the Edit menu.
  static constexpr uint32_t kCmdCut = 57635;
  static constexpr uint32_t kCmdCopy = 57634;
  static constexpr uint32_t kCmdPaste = 57637;
  static constexpr uint32_t kCmdDelete = 32845;
  // The desktop is grown by this many pixels on every side in full screen, so that the frame's
  // border falls off the screen.
  static constexpr int32_t kFullScreenMargin = 3;

  // Ids of the bars, the first script button's command and the playback timer.
  static constexpr uint32_t kFormatBarId = 32818;
  static constexpr uint32_t kFormatBarBitmap = 146;
  static constexpr uint32_t kFirstScriptCommand = 36950;
  static constexpr uintptr_t kPlaybackTimerId = 1;
  static constexpr uint32_t kPlaybackTimerPeriod = 20;
  static constexpr uint32_t kEventManagerMessage = 0xBFF2;
  static constexpr uint8_t kScriptsVersion = 1;
  static constexpr const char* kScriptsFile = "ValdrinScripts.vsc";
  static constexpr const char* kBarStateSection = "VALDRIN_BAR_STATE";
  static constexpr const char* kViewerBarStateSection = "VALDRIN_VIEWER_BAR_STATE";

  // The toolbar is loaded from the template resource id (129 in the authoring program). The
  // viewer's frame leaves out what serves authoring: the script buttons and their file, the
  // format bar, the private clipboard format and the event manager's message; it keeps its bar
  // layout under its own section and starts with the data bar hidden.
  explicit VMainFrame(uint32_t resource_id = 129, bool viewer = false);
  ~VMainFrame() override;

  // --- bars
  plat::fw::ToolBar* GetToolBar() const { return toolbar_.get(); }
  plat::fw::ToolBar* GetFormatBar() const { return format_bar_.get(); }
  // The font-name and point-size boxes on the format bar; null in the viewer.
  VFormatBar* GetFormatBoxes() const { return format_boxes_.get(); }
  // The idle update also shows the active text's character format in the format bar's boxes,
  // unless the person is typing in one of them.
  void on_idle_update() override;
  VProgressStatusBar* GetStatusBar() const { return status_bar_.get(); }
  plat::fw::DialogBar* GetDataBar() const;
  VTreeDialogbar* GetTreeDialogbar() const { return data_bar_.get(); }
  plat::fw::DialogBar* GetTimeBar() const;
  // The playback bar with the report's time line; null before the frame's creation.
  VTimeDialogBar* GetTimeDialogBar() const { return time_bar_.get(); }
  // The data elements' images (bitmap 140, VMainFrameElementImages.cpp): element type t has
  // image 2t and, selected or pressed, 2t + 1; images 80, 108 and 110 are the overlays 1 to 3
  // of an element that panes show, that others depend on, and both. The data bar's trees, the
  // folder dialogs and the graph panes' tabs draw from it. Null before the frame's creation or
  // when the bitmap is missing.
  const plat::gfx::ImageList* GetElementImages() const { return element_images_.get(); }
  static constexpr uint32_t kElementImagesBitmap = 140;
  // Has the data-management control re-read the node it last opened (after a report's save);
  // nothing without a control.
  void RefreshTessarkNode();

  // --- the data-management dialog (VMainFrameDataManager.cpp)
  static constexpr uint32_t kCmdToggleDataManager = 33126;
  // The control's wrapper in the data-management dialog; null while the dialog has no window
  // (always in the viewer, and when the control could not be made).
  VTessark* GetTessarkControl() const;
  VTessarkDlg* GetDataManager() const;
  // Shows the dialog when it exists; the second only while no report is active.
  void ShowDataManager();
  void ShowDataManagerIfNoReport();
  // Shows the dialog when hidden, hides it when shown.
  void OnToggleDataManager();
  // "Insert From DB": a text field in the active report's text showing a discrete-data field of
  // the control's active node, chosen in the field dialog. Enabled while the control exists.
  static constexpr uint32_t kCmdInsertFromDB = 33170;
  void OnInsertFromDB();
  // Forces the command-state update of the toolbar, the time bar and the format bar, in order.
  void UpdateBars();

  // --- script buttons
  int32_t GetScriptCount() const { return script_count_; }
  const std::string& GetScriptTitle(int32_t index) const { return script_titles_.at(index); }
  IStreamPersistent* GetScriptLink(int32_t index) const { return script_links_.at(index).get(); }
  void SetScriptLink(int32_t index, const std::string& title,
                     std::unique_ptr<IStreamPersistent> link);
  // A button with a link follows it in the active report, keeping no way back (nothing without
  // an active report). Without a link the button is armed, or disarmed when it already was.
  void RunScript(int32_t index);
  // While a button is armed and a report is active: the view (null: the report's whole pane
  // layout) becomes the armed button's link, under a title the person gives. The link follows
  // the active trial unless it shows several trials. The button is disarmed in every case; true
  // when the script was assigned.
  bool AssignScriptHyperlink(IStreamView* view);
  // After the person confirms: the link is deleted and the button is unassigned again.
  void DeleteScript(int32_t index);
  bool IsScriptArmed(int32_t index) const { return armed_script_ == index; }
  int32_t GetArmedScript() const { return armed_script_; }
  // The scripts record: version byte 1, then for each button with a link: 'T', its index, its
  // title and its link object; finally 'F'. Reading drops entries whose index is not a button's.
  void ReadScripts(VObjectStreamer& stream);
  void WriteScripts(VObjectStreamer& stream);

  // --- the Panes menu: one item per visual view of the active report, from 36600 on, checked
  // while the view follows the report's notifications; "<No Panes>" without one.
  static constexpr uint32_t kFirstPaneCommand = 36600;
  static constexpr uint32_t kLastPaneCommand = 36699;
  void OnInitMenu(plat::menu::Menu& bar);

  // --- the time bar's event bars, as the clock's record names them
  VEventContext* GetEventBarSource(bool upper) const;
  void SetEventBarSource(bool upper, VEventContext& context);

  // --- bars, full screen and the menu bar
  // Each shows its bar when hidden and hides it when visible.
  void OnToggleDataBar();
  void OnToggleTimeBar();
  void OnToggleFormatBar();
  // Full screen: the caption goes from the frame and the active report frame, the report frame
  // is maximised and the frame covers the grown desktop; leaving puts everything back.
  void OnToggleTitleBar();
  bool IsFullScreen() const { return full_screen_; }
  // Takes the menu bar away and keeps it, or puts the kept one back.
  void OnToggleMenuBar();
  bool HasMenuBar() const;
  // Full screen with every bar and the menu hidden; again, everything shown.
  void OnToggleAll();
  // The caret of every text pane of the active report, and of text panes made later, shown or
  // hidden; each pane's selection collapses to the end of its text.
  void ShowTextCarets(bool show);

  // --- the open reports' windows (VMainFrameWindows.cpp)
  // The Window menu lists the first reports it has room for; with more open, "More Windows..."
  // follows them and opens a list of every open report, of which the one chosen comes to the
  // front. Ctrl+F6 and Ctrl+Tab bring the next report of the Window menu's order to the front,
  // with Shift the previous one, wherever the keyboard is in the frame.
  static constexpr uint32_t kCmdMoreWindows =
      plat::fw::MdiFrame::kFirstChildCommand + plat::fw::MdiFrame::kListedChildren;
  void OnMoreWindows();
  // The report after (or before) the one in front, in the Window menu's order and round its
  // end, comes to the front; false with fewer than two reports open.
  bool ActivateNextReport(bool forward);
  bool translate_accelerator(const plat::ui::Message& m) override;

  // --- the view menu: the focused view's pop-up of the view menus (205) in the menu bar
  // Installs pop-up `index` (0 graph, 1 workspace, 2 movie, 3 text, 4 multimedia, 5 read-only
  // text) as the view menu; nothing when it is installed already or the frame has no menu bar.
  // -1 (no pane has the keyboard) leaves the pop-up empty under the title the bar started with.
  void SetViewMenu(int32_t index);
  int32_t GetViewMenuIndex() const { return view_menu_index_; }

  // --- the node clipboard: copied tree nodes and data objects, kept in the frame as the
  // object-stream image of one folder (written with the active report as the stream's
  // document); the private format is announced on the clipboard without data.
  // Serialises the node into the buffer and announces the format; the node is let go. False,
  // with nothing copied, when the clipboard is busy or the node cannot be written.
  bool CopyNodeToClipboard(VRef<VTreeNode> node);
  // Adds the data (a folder is copied first) to the folder already in the buffer, so that copies
  // accumulate until the clipboard is emptied.
  void CopyDataToClipboard(VDataBarElement* data);
  // A new folder read from the buffer, owned by the caller; an empty folder without a buffer.
  VRef<VTreeNode> PasteNodes();
  bool CanPasteNodes() const;
  bool HasCopiedNodes() const { return node_buffer_ != nullptr; }
  void ClearNodeClipboard();

  // --- the hyperlink clipboard: one link kept as its object-stream image
  // Keeps the link's image (null empties the clipboard), and the text objects it shows that the
  // person chooses to copy with it. Without an active report the copy is refused with
  // "DOCUMENT ERROR!!!".
  void SetClipboardHyperlink(VHyperlink* link);
  // A new link read from the image for the report, owned by the caller; null without an image
  // or a report, or when the image cannot be read. The texts copied with it join the report's
  // "Text Files" (a text of a name already there is kept as it is).
  std::unique_ptr<VHyperlink> GetClipboardHyperlink(VValdrinViewerDoc* report);
  bool HasClipboardHyperlink() const { return link_buffer_ != nullptr; }
  // The id of the link on the clipboard; 0 when none.
  uint32_t GetClipboardHyperlinkId() const { return clipboard_link_id_; }

  // --- the rest of the frame's state
  bool IsViewerFrame() const { return viewer_; }
  const char* GetBarStateSection() const;
  uintptr_t GetPlaybackTimer() const { return playback_timer_; }
  uint32_t GetClipboardFormat() const { return clipboard_format_; }
  // The time bar's block of the report layout file: version byte 1, then the time bar's state
  // record.
  void ReadTimeBarState(VObjectStreamer& stream);
  void WriteTimeBarState(VObjectStreamer& stream);

  // The status prompt and tool tip of a script button is its title.
  std::string message_string(uint32_t id) const override;
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;
  // With an active report, only when its frame may close: its changes are then dropped and the
  // program closes.
  void on_close() override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  // The steps of WM_CREATE after the framework's; false fails the creation.
  bool OnCreate();
  void OnDestroy();
  bool CreateToolBar();
  void CreateElementImages();
  void CreateScriptButtons();
  void ReadScriptsFile();
  void WriteScriptsFile();
  // A button's script as the scripts record writes it (its title and link); empty without one.
  std::string ScriptRecord(int32_t index) const;
  // The scripts the person's other program wrote into the file since this one read or wrote it,
  // on the buttons this program left as they were; called under the file's lock.
  void TakeInScriptsWrittenElsewhere(const std::string& path);
  bool CreateFormatBar();
  // The boxes go on the bar's first and third slots, each centred on its placeholder.
  void PositionFormatBoxes();
  // A box of the format bar told its parent something (its id, the notification code).
  bool OnFormatBoxCommand(uint32_t id, uint32_t code);
  // The format bar's notifications go to the active report's active view, which answers them
  // while it shows rich text; 0 without one.
  plat::ui::LResult ForwardFormatNotify(plat::ui::WParam wparam, plat::ui::LParam lparam);
  std::string UnassignedTitle(int32_t index) const;
  void SetScriptButtonMarked(int32_t index, bool marked);
  void OnEventManagerMessage(uint32_t number);
  // The Window menu's "More Windows..." after its list of reports, while it has no room for
  // every open report; taken out of any other pop-up (VMainFrameWindows.cpp). The item of the
  // last opening goes before the framework lists the reports again.
  void DropMoreWindows(plat::menu::Menu& popup);
  void ListMoreWindows(plat::menu::Menu& popup);
  // The report frame in front, brought there and given the keyboard as the Window menu does.
  void BringToFront(plat::fw::MdiChild& child);
  // The script buttons' and the Panes menu's commands (VMainFrameScripts.cpp).
  bool OnScriptCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  bool OnPaneCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  VVisualTarget* PaneOfCommand(uint32_t id) const;
  void ToggleBar(plat::fw::ControlBar* bar);
  // Cut, Copy, Paste and Delete: the active report frame's routing (its view, then the report),
  // else the focused text field; greyed when nothing takes them.
  bool RouteEditCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  // Undo and Redo: a focused rich-edit control (its view first) while it can, not a dialog's
  // control, any other focused window's routing, and finally the active report's edits.
  bool RouteUndoCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  bool OpenClipboard();
  // The texts that go with a copied link (VMainFrameLinkTexts.cpp): offered to be copied with
  // it, and added to the report it is pasted into.
  void StoreLinkTexts(VHyperlink& link, VValdrinViewerDoc& report);
  void RestoreLinkTexts(VValdrinViewerDoc& report);
  void StoreClipboardNode(VRef<VTreeNode> node);
  VRef<VTreeNode> ReadClipboardNode();
  void MapCommands();
  void MapDataManagerCommands();
  // The data objects' own context-menu commands that the data bar hands on to the frame
  // (VMainFrameDataCommands.cpp): "Generate Params" of a folder, "Context Appearance" of an
  // event context, "Show Event(s)" of events. Each acts on the data bar's selection.
  void MapDataObjectCommands();
  // Makes and shows the data-management dialog, registering the control installed with the
  // program when none is registered yet; the frame goes on without one when the control cannot
  // be made, said on stderr when `say_why`.
  bool CreateDataManager(bool say_why);
  void DestroyDataManager();
  // The frame takes the focus: the dialog steps aside while a report is active.
  void OnDataManagerFrameFocus();

  uint32_t resource_id_;
  bool viewer_ = false;
  std::unique_ptr<plat::fw::ToolBar> format_bar_;
  std::unique_ptr<VFormatBar> format_boxes_;
  uint32_t clipboard_format_ = 0;
  int32_t armed_script_ = -1;
  int32_t script_count_ = 0;
  std::vector<std::string> script_titles_;
  std::vector<std::unique_ptr<IStreamPersistent>> script_links_;
  // Each button's script record as this program last read it from or wrote it to the file.
  std::vector<std::string> script_stored_;
  // Before the bars, whose trees draw from it, so that it outlives them.
  std::unique_ptr<plat::gfx::ImageList> element_images_;
  std::unique_ptr<VProgressStatusBar> status_bar_;
  std::unique_ptr<plat::fw::ToolBar> toolbar_;
  std::unique_ptr<VTimeDialogBar> time_bar_;
  std::unique_ptr<VTreeDialogbar> data_bar_;
  uintptr_t playback_timer_ = 0;
  bool full_screen_ = false;
  bool report_was_maximised_ = false;
  plat::Rect saved_rect_;
  std::unique_ptr<plat::menu::Menu> saved_menu_;
  std::unique_ptr<std::string> node_buffer_;
  // The folder the copied report's relative file names are found from.
  std::string node_buffer_folder_;
  // Set while the frame empties the clipboard to offer nodes of its own.
  bool offering_nodes_ = false;
  std::unique_ptr<std::string> link_buffer_;
  // The text objects copied with the link (an entry without a buffer: the person kept that text
  // back) and, beside each, its title or the path of its file, and the RTF its pane showed with
  // typing not yet saved (empty when the file holds what the pane shows).
  std::vector<std::unique_ptr<std::string>> text_buffers_;
  std::vector<std::string> text_names_;
  std::vector<std::string> text_typed_;
  std::unique_ptr<VDlgValdrinTessark> data_manager_;
  uint32_t clipboard_link_id_ = 0;
  int32_t view_menu_index_ = -1;
  std::string start_view_menu_title_;  // the view pop-up's title before a pane gave its own
};

// Sets the process's current folder to the program folder as the preferences record it; false
// when it cannot be entered.
bool EnterProgramFolder();
