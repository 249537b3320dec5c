#pragma once
// The rich-text view of a report ("Text Editor"): the report's editable text pane, the view a
// new report frame shows first and the view class of the report document's template. The text
// lives in a child rich-edit control that fills the view; the view edits one rich-text object of
// the report tree, whose text lies in an RTF file of the report folder or inside the report.
//
// Hyperlinks and text fields are anchored in the text as runs whose characters carry the link's
// id; the view keeps the report's register in step with them across cut, copy, paste, delete,
// backspace and undo, follows a link when it is clicked, and offers the link commands.
//
// A text file is always written whole (a new file is renamed over the old one), and its name
// always lies inside the report folder, whatever name the report stores.
//
// View content record (version 6): version u8, first line i32, width i32, height i32, background
// u32, content char ('O' with text, 'E' without, which ends the record); then the text path
// string, embedded bool (the text object's record follows when set), selection start i32,
// selection end i32, reserved bool 'F', has keyword bool and the keyword string when set.
// Versions 1 to 6 are read.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamodel/VRef.h"
#include "foundation/IStreamView.h"
#include "platform/base/Color.h"
#include "views/IHyperlinkTextTarget.h"
#include "views/VHyperlinkSource.h"
#include "views/VOleView.h"

class CRichEditCtrl2;
class VDataRTF;
class VDlgProperties;
class VHyperBase;
class VHyperlinkRegister;
class IReportDocument;
class VOperationStack;
class VWordExport;

namespace plat::dlg {
struct FindReplace;
}
namespace plat::ui {
struct Message;
}

class VViewText : public VOleView,
                  public VHyperlinkSource,
                  public IStreamView,
                  public IHyperlinkTextTarget,
                  private IViewStreaming {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint32_t kDisplayNameId = 52017;
  static constexpr uint8_t kContentVersion = 6;

  // Commands of the view.
  static constexpr uint32_t kCommandBold = 32822;
  static constexpr uint32_t kCommandItalic = 32824;
  static constexpr uint32_t kCommandUnderline = 32825;
  static constexpr uint32_t kCommandColour = 32826;
  static constexpr uint32_t kCommandParaLeft = 32827;
  static constexpr uint32_t kCommandParaCenter = 32828;
  static constexpr uint32_t kCommandParaRight = 32829;
  static constexpr uint32_t kCommandBullet = 32830;
  static constexpr uint32_t kCommandIncreaseIndent = 33118;
  static constexpr uint32_t kCommandDecreaseIndent = 33119;
  static constexpr uint32_t kCommandSelectAll = 33143;
  static constexpr uint32_t kCommandSelectAllKey = 33128;
  static constexpr uint32_t kCommandUndo = 57643;
  static constexpr uint32_t kCommandRedo = 57644;
  static constexpr uint32_t kCommandCopy = 57634;
  static constexpr uint32_t kCommandCut = 57635;
  static constexpr uint32_t kCommandPaste = 57637;
  static constexpr uint32_t kCommandDelete = 32845;
  static constexpr uint32_t kCommandFind = 57636;
  static constexpr uint32_t kCommandReplace = 57641;
  static constexpr uint32_t kCommandBackgroundColour = 33015;
  static constexpr uint32_t kCommandSaveAsRtfFile = 33281;
  static constexpr uint32_t kCommandSaveWithLink = 33296;
  static constexpr uint32_t kCommandProperties = 33063;
  static constexpr uint32_t kCommandReplaceLink = 33151;
  static constexpr uint32_t kCommandCopyLink = 33152;
  static constexpr uint32_t kCommandExportOptions = 33237;
  static constexpr uint32_t kCommandPasteLink = 33294;
  static constexpr uint32_t kCommandLinkSetsTime = 33337;

  VViewText();
  explicit VViewText(uint32_t display_name_id);
  ~VViewText() override;

  CRichEditCtrl2* GetRichEditCtrl2() override { return control_.get(); }

  // --- the text object
  // The text object the view shows (not owned); null when none is bound.
  VDataRTF* GetTextData() const { return text_data_.get(); }
  // Binds the view to a text object (null allowed). The view keeps its title, "Text Editor",
  // by which layouts and links find the report's text pane.
  void SetTextData(VDataRTF* text);
  // Loads the control from the text object (save false) or saves the control into it (save
  // true): into its buffer when it is held in the report, else into its file in the report
  // folder. With only_if_modified an unchanged text is not written. With report_errors a file
  // that cannot be opened or written is reported. False when nothing moved.
  bool LoadSaveTextData(VDataRTF* text, bool save, bool report_errors, bool only_if_modified);
  // The file of a text object inside the report folder; empty without a report folder.
  std::string TextFilePath(VDataRTF& text);
  // The save step of a report: stores the text into its object (store true) or loads it again.
  bool TransferTextFile(bool store);
  // Whether the control holds changes not yet stored.
  bool IsTextModified();
  // The file the last load found but could not show (bytes that are no rich text the pane
  // reads, or a file that cannot be read); empty after a load that showed its text or found no
  // file. The pane then never writes over that file while it holds nothing typed, and keeps the
  // file's bytes beside it before the person's typing takes its place.
  const std::string& GetUnreadableFile() const { return unreadable_file_; }

  // --- operations other parts call
  void SetCaretPosition(int32_t position);
  // Makes the view active, focuses the control and replaces the selection (undoable).
  void InsertText(const std::string& text);
  void SetModified(bool modified);
  void ShowTextCaret(bool show);
  static void SetCaretShownDefault(bool show);
  // The text whose pane is being exported to Word (null outside an export): a text pane that a
  // link restores for the export then only puts the text on the clipboard.
  static void SetExportedText(const VDataRTF* text) { exported_text_ = text; }
  static const VDataRTF* GetExportedText() { return exported_text_; }
  // Tables of values: five tab stops at multiples of the preference's column width, or the
  // paragraph's own tab stops again.
  void SetTableTabStops(bool on);

  // --- links in the text
  bool HasNonBlankSelection();
  // Re-marks the links of the text the register holds (with new texts where given) and unmarks
  // the others; the scroll position and the selection stay. The text's own undo steps go (an
  // older copy of the text would bring back the marks and field texts as they were), unless
  // keep_history says that the text is the one they were made in: a layout read back that leaves
  // the pane its text keeps what the person can take back in it.
  void ApplyHyperlinkFormats(const std::map<uint32_t, std::string>* texts,
                             bool keep_history = false);
  // Tells the register and the text object which links the text holds.
  void UpdateHyperlinks();
  // Takes the links out of the register into the view's deleted links; with keep_for_paste they
  // also wait for the next Paste.
  void RemoveHyperlinks(const std::set<uint32_t>& ids, bool keep_for_paste);
  // The links a deletion took out of the register, by id.
  const std::map<uint32_t, std::unique_ptr<VHyperBase>>& GetDeletedLinks() const {
    return deleted_links_;
  }

  // --- the Word export (VViewTextWordExport.cpp)
  // Copies the whole text into the report's Word document and, for each link of the text that
  // asks for it, the pictures of the panes it shows (a text field: its value) at the place the
  // link names; then the document is saved where the person says. The selection stays.
  void ExportToWord();

  // The editing commands with their link bookkeeping.
  void OnCopy();
  void OnCut();
  void OnPaste();
  // Gives each run of pasted text in [start, end) whose link stands elsewhere in the text a copy
  // of that link of its own (plain text when it cannot be copied); answers whether any was made.
  bool SeparatePastedLinks(VHyperlinkRegister& hyperlinks, int32_t start, int32_t end);
  // Notes the text Copy or Cut just put on the clipboard as this report's.
  void RememberCopiedText();
  // Whether the clipboard holds the text another report's pane copied or cut last.
  bool ClipboardFromAnotherReport();
  void OnDelete();
  // Undo and Redo: the report's, whose edits the text's own steps are among; the text's own
  // for a pane without a report.
  void OnUndo();
  void OnRedo();
  // One step of the text's own history, when it is the step Undo (Redo) of the text would take
  // now: the text goes back (forward) and the links it loses leave the register, those it
  // regains come back. False when the text's history has no such step (any more).
  bool UndoTextStep(uint32_t number);
  // Whether the step is the one Undo (Redo) of the text would take now.
  bool IsNextTextStep(uint32_t number, bool redo);
  bool RedoTextStep(uint32_t number);
  // Delete or Backspace pressed in the control: the links the key removes leave the register.
  void OnDeletionKey(uint32_t key);

  // --- IHyperlinkTextTarget
  bool CheckHyperlinkInsertion() override;
  std::string GetNonBlankSelection() override;
  void InsertHyperlinkText(const std::string& text, uint32_t id, int32_t kind, int32_t& start,
                           int32_t& end) override;

  // --- VHyperlinkSource
  VHyperlink* CreateHyperlink() override;
  void LoadViewContent(VObjectStreamer& stream) override;
  void SaveViewContent(VObjectStreamer& stream) override;
  void CopyForExport(VHyperlink* link) override;

  // --- the view as the object stream stores it
  std::string GetRuntimeClassName() const override { return runtime_class().name(); }
  std::string GetWindowTitle() const override;
  void SetWindowTitle(const std::string& title) override;
  bool IsVisualTarget() const override { return false; }
  bool IsViewLocked() const override { return false; }
  IViewStreaming* GetStreaming() override { return this; }

  // Keys typed in the pane, before the frame's accelerators: the navigation keys and Delete go
  // straight to the text, and so do the keypad's plus and minus. True when the key was taken.
  bool PreTranslateMessage(plat::ui::Message& message);
  // The text view whose rich-edit control is the window; null for any other window.
  static VViewText* FromKeyboardWindow(plat::Handle window);
  bool HasFormatBarFocus() const { return format_bar_focus_; }

  void on_initial_update() override;
  // The clipboard commands are the pane's only while the focus is in it: a text field of a bar
  // or a dialog that has the focus takes them instead.
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  void Read(VObjectStreamer& stream) override { LoadViewContent(stream); }
  void Write(VObjectStreamer& stream) override { SaveViewContent(stream); }

  void AddCommands();
  // A text pane read from a link's snapshot for an export: made a window of its own under the
  // main frame when it has none, it shows the text (when there is one), selects it all and
  // copies it to the clipboard.
  static constexpr int32_t kExportWindowSize = 500;
  void CopyTextForExport(IReportDocument& report, VDataRTF* text);
  bool OnCreate();
  void OnDestroy();
  plat::ui::LResult OnNotify(plat::ui::LParam lparam);
  // The format bar's boxes (VViewTextKeys.cpp): the selection's face and size asked for and
  // set, and where the keyboard is.
  plat::ui::LResult OnFormatBarNotify(plat::ui::LParam lparam);
  void OnLinkNotification(plat::ui::LParam lparam);
  void ShowContextMenu(plat::Point screen);
  void ToggleEffect(uint32_t effect);
  void SetAlignment(uint16_t alignment);
  void OnColour();
  void OnBackgroundColour();
  void OnSaveAsRtfFile();
  void OnSaveWithLink();
  void OnLinkCommand(uint32_t id);
  void OnCreateLocalLink();
  // Find and Replace: the find dialog's questions, each answered through OnFindMessage.
  void OnFind(bool replace);
  void OnFindMessage(const plat::dlg::FindReplace& record);
  bool FindNext(const plat::dlg::FindReplace& record);
  void ApplyBackground(plat::Color colour);
  IReportDocument* GetReport() const;
  VHyperlinkRegister* GetRegister() const;
  VOperationStack* GetOperationStack() const;
  // A new step of the text's history joins the report's edits.
  void OnTextUndoStep(uint32_t number);
  bool MoveThroughTextHistory(uint32_t number, bool redo);
  // After a step of the text's history that made it shorter, the pane may stand scrolled past
  // lines that now fit above the text's end: it shows them again, the text's end no higher than
  // the pane's bottom.
  void PullTextIntoPane();
  // The ids the text's links carry.
  std::set<uint32_t> LinksInText();
  // Copies a file the pane could not show to a free name beside it, before the pane's text is
  // written in its place, and tells the person where it is; false (said with report_errors)
  // when the copy cannot be made.
  bool KeepUnreadableFile(const std::string& path, bool report_errors);

  std::unique_ptr<CRichEditCtrl2> control_;
  std::unique_ptr<VDlgProperties> tip_;
  // Set while the format bar's boxes have the keyboard.
  bool format_bar_focus_ = false;
  bool selection_is_link_ = false;
  // Set when text fields took new texts since the text was last written to its file: the file
  // is written at the next save though the person changed nothing, so that it never keeps the
  // texts of data that changed or is gone.
  bool fields_changed_ = false;
  plat::Color background_ = 0xFFFFFF;
  // Held while the pane shows it: the data bar may delete the object (or its folder) first.
  VRef<VDataRTF> text_data_;
  // The file the last load could not show, and every file of the pane's texts that it could not
  // show and that no save has kept aside since.
  std::string unreadable_file_;
  std::set<std::string> unreadable_files_;
  std::vector<int32_t> saved_tabs_;
  bool find_open_ = false;
  // Links a deletion took out of the register; the view owns them until they come back.
  std::map<uint32_t, std::unique_ptr<VHyperBase>> deleted_links_;
  // Links that Cut took out, waiting for the next Paste (each also in deleted_links_).
  std::vector<uint32_t> cut_links_;
  // Made on the first export and kept, so that later exports add to the same document.
  std::unique_ptr<VWordExport> word_export_;
  // This view while it lives, for the report's edits that step through its text: they outlive
  // the pane on the report's undo stack, and do nothing once it is gone.
  std::shared_ptr<VViewText*> alive_;
  static bool caret_shown_default_;
  static const VDataRTF* exported_text_;
};
