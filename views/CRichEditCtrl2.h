#pragma once
// The program's rich-edit control: the child window that both text views fill their client area
// with. Besides the text it carries the hyperlinks and text fields that live in the rich text:
// every character of a link's run carries the link's id in the locale field of its character
// format (0: no link). Link ranges are never stored; every operation finds them again by
// querying the character formats of growing selections, saving the selection first and
// restoring it last, inside the redraw lock so that nothing flickers.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/fw/Wnd.h"
#include "platform/richtext/RichFormats.h"

// One link found in the text: [start, end) and its text without a leading carriage return and
// leading white space.
struct SHyperlinkRange {
  int32_t start = 0;
  int32_t end = 0;
  std::string text;
};

using HyperlinkRangeMap = std::map<uint32_t, SHyperlinkRange>;

class CRichEditCtrl2 : public plat::fw::Wnd {
  FW_DECLARE_CLASS()

 public:
  // The style and id both text views create the control with.
  static constexpr uint32_t kViewStyle = 0x50208144;
  static constexpr uint32_t kControlId = 1094;
  static constexpr int32_t kTextLimit = 1410000;
  static constexpr uint32_t kUpdatingHyperlinksId = 52510;
  // Link kinds of the hyperlink character format.
  static constexpr int32_t kKindHyperlink = 1;
  static constexpr int32_t kKindHyperlinkTarget = 2;
  static constexpr int32_t kKindTextField = 3;

  // What the control asks of the program around it; the views fill these at start-up (the
  // preferences' link formats, the document's register, the main frame's progress display).
  struct Services {
    // The character format of a link kind; the default is the built-in look with link colour.
    std::function<void(int32_t kind, plat::richtext::CharFormat2& format)> link_format;
    // The document's register takes the anchor text and range of every link it knows.
    std::function<void(const HyperlinkRangeMap& links)> update_register;
    // Progress display: begin with a message id, then percentages, then end.
    std::function<void(uint32_t message_id)> progress_begin;
    std::function<void(int32_t percent)> progress_step;
    std::function<void()> progress_end;
  };
  static Services& services();

  CRichEditCtrl2();
  ~CRichEditCtrl2() override;

  // Makes the window of class "RichEdit20A" and raises its text limit; false when the rich-edit
  // class cannot be had or the window cannot be made.
  bool Create(uint32_t style, const plat::Rect& rect, plat::Handle parent, uint32_t id);

  void ShowTextCaret();
  void HideTextCaret();
  void RefreshSelection();

  bool CanInsertHyperlink();
  // With the caret right after a link's last character (not inside the link), the text typed or
  // inserted next takes the look of the text before that link, without the link's marks; true
  // when it did so.
  bool LeaveHyperlinkAtCaret();
  bool SelectionSplitsHyperlink();
  void MarkHyperlink(int32_t start, int32_t end, uint32_t id, int32_t kind);
  // The run that carries id, searched from [start, end) outwards; {0, 0} when none.
  plat::richtext::CharRange GetHyperlinkRange(uint32_t id, int32_t start, int32_t end, bool select);
  uint32_t GetHyperlinkIdAt(const plat::richtext::CharRange& range);
  uint32_t GetClickedHyperlink();
  uint32_t GetHyperlinkIdAtSelection();
  int32_t CollectHyperlinkRanges(HyperlinkRangeMap& map, int32_t start, int32_t end, bool progress);
  // Adds the id of every link in the text, or in [start, end) of it (end -1: the end of the
  // text); nothing else changes.
  void CollectHyperlinkIds(std::set<uint32_t>& ids, int32_t start = 0, int32_t end = -1);
  bool CollectDeletedHyperlinks(std::set<uint32_t>& ids, bool forward_delete, bool backspace);
  void ApplyHyperlinkFormats(const std::set<uint32_t>* keep_ids, int32_t start, int32_t end,
                             const std::map<uint32_t, std::string>* texts);
  void PasteKeepingHyperlinks(const std::set<uint32_t>* keep_ids, uint32_t clipboard_link_id);
  // Pastes text whose link marks belong to no link here (text of another report): the pasted
  // characters keep their look but carry no link (nor its colour), unless the whole text is the
  // clipboard's link, which keeps its id as PasteKeepingHyperlinks keeps it. No link is told of the
  // pasted runs.
  void PasteWithoutHyperlinks(uint32_t clipboard_link_id);
  // The format that makes a link's characters plain text again: no id, no underline, no link
  // effect that would still answer the mouse, and the text's own colour in place of the link's
  // (or the visited link's).
  plat::richtext::CharFormat2 UnlinkedFormat();
  // When the whole pasted run (from `from` to `to`, selected) is the clipboard's one link (a
  // copied link), marks it as that link and says so.
  bool MarkPastedClipboardLink(int32_t from, int32_t to, uint32_t clipboard_link_id);
  void OnSelectionChanged(const plat::richtext::SelChange& notification);

  // Small wrappers over the control's messages.
  plat::richtext::CharRange GetSel();
  void SetSel(int32_t start, int32_t end);
  plat::richtext::CharFormat2 GetSelectionCharFormat();
  void SetSelectionCharFormat(const plat::richtext::CharFormat2& format);
  int32_t GetTextLength();
  std::string GetSelText();
  bool GetModify();
  void SetModify(bool modified);
  // The number of the step Undo (redo false) or Redo (redo true) would revert or make again; 0
  // when there is none.
  uint32_t GetUndoNumber(bool redo);

  void LockRedraw();
  void UnlockRedraw();
  int32_t redraw_lock() const { return redraw_lock_; }
  bool caret_shown() const { return caret_shown_; }

  plat::Color link_color = 0xFF0000;
  plat::Color visited_link_color = 0x00FF00;
  // The owning view's own register update; when set it takes the place of the process-wide one.
  std::function<void(const HyperlinkRangeMap& links)> on_links_collected;
  // Called with Delete (0x2E) or Backspace (0x08) before the key changes the text, so that the
  // owning view can take out the links the key removes.
  std::function<void(uint32_t key)> on_deletion_key;
  // Called once a message has left the text with a new undo step (an undoable change that
  // starts a step of its own: a run of typing is one), with the step's number; so the owning
  // view can lay the step among the report's other edits.
  std::function<void(uint32_t number)> on_undo_step;
  // Called when the text takes the keyboard, so that the owning view's pop-up stands in the
  // menu bar whichever way the keyboard came (a click into the text, a new report's frame).
  std::function<void()> on_focus;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  // Selects [a, b) and reads the selection's character format.
  plat::richtext::CharFormat2 Query(int32_t a, int32_t b);
  // The query reports one id over the range, and it is not 0.
  bool UniformNonZero(int32_t a, int32_t b);
  plat::richtext::CharFormat2 LinkFormat(int32_t kind);
  void Invalidate();
  plat::ui::LResult HandleMessage(uint32_t message, plat::ui::WParam wparam,
                                  plat::ui::LParam lparam);
  // Tells on_undo_step of a step newer than every one told before.
  void NoticeUndoStep();

  bool library_loaded_ = false;
  int32_t last_sel_start_ = 0;
  int32_t last_sel_end_ = 0;
  int32_t redraw_lock_ = 0;
  bool caret_shown_ = true;
  // How deep the control is in messages sent to it: a step is looked for once the outermost
  // message is done.
  int32_t message_depth_ = 0;
  uint32_t newest_undo_number_ = 0;
};
