#pragma once
// The report's owner of every hyperlink and text field: the objects anchored in the report's
// text, the ordered presentation of named links, the history of followed links for "Go Back" and
// "Go Forward", the highest id handed out, and the presentation mode. The report document makes
// one with itself and deletes it with itself.
//
// Record in the layout file (version 3): version u8, text count i32 and each object (tag string
// and record), presentation count i32 and each object. Version 1 holds the text list only;
// version 2 follows each presentation link with its name as a string; version 3 keeps the name
// in the link's own record.
//
// The text and presentation lists own their objects; the history only refers to them. Every
// object takes itself out of the register when it is destroyed.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class VHyperBase;
class VHyperlink;
class VHyperlinkPanedWnd;
class VObjectStreamer;
class IReportDocument;

class VHyperlinkRegister {
 public:
  static constexpr uint8_t kRecordVersion = 3;
  // Command ids the register answers for its document.
  static constexpr uint32_t kGoForwardCommand = 32778;
  static constexpr uint32_t kGoBackCommand = 32779;
  static constexpr uint32_t kPresentationModeCommand = 33012;
  static constexpr uint32_t kPresentationCommand = 33014;
  static constexpr uint32_t kTriggerHyperlinkCommand = 33080;

  // An object's anchor in the text: start, end and anchor text.
  using TextRange = std::tuple<int32_t, int32_t, std::string>;

  explicit VHyperlinkRegister(IReportDocument* document);
  VHyperlinkRegister(const VHyperlinkRegister&) = delete;
  VHyperlinkRegister& operator=(const VHyperlinkRegister&) = delete;
  ~VHyperlinkRegister();

  // --- the record
  void Save(VObjectStreamer& stream);
  void Load(VObjectStreamer& stream);
  // The record after its version byte, for a reader that has read the version already.
  void LoadAfterVersion(VObjectStreamer& stream, uint8_t version);

  // --- the text list
  // Appends the object (the register takes it) and marks the report modified; with assign_id
  // the object gets the next id. Answers the object's id.
  uint32_t AddToText(std::unique_ptr<VHyperBase> object, bool assign_id);
  // A copy of the text list's object with the id (written and read back, so that it shows what
  // the object shows), appended under the next id; answers that id, 0 when there is no such
  // object or it could not be copied.
  uint32_t AddCopyToText(uint32_t id);
  // The next free id, which becomes the highest id.
  uint32_t NextId() { return ++highest_id_; }
  // Takes the object out of the history and the text list without deleting it; marks the
  // report modified when it was in the text list. Every object calls it when it is destroyed.
  void Remove(VHyperBase* object);
  // Takes the object out of the text list and hands it back; null when it was not there.
  std::unique_ptr<VHyperBase> RemoveFromText(VHyperBase* object);
  // The text-list position of the object, appending it (the register takes it) when it is not
  // there; -1 for null.
  int32_t FindOrAppendText(std::unique_ptr<VHyperBase> object);
  int32_t FindInText(const VHyperBase* object) const;
  // Whether the text or the presentation list owns the object.
  bool Holds(const VHyperBase* object) const;

  // --- the presentation list
  // The link's anchor text becomes the name; the register takes the link.
  void AddToPresentation(std::unique_ptr<VHyperlink> link, const std::string& name);
  // The same before the entry at the index (at the end when the index is outside the list); the
  // current entry stays on its link.
  void InsertIntoPresentation(std::unique_ptr<VHyperlink> link, const std::string& name,
                              int32_t before);
  // With a link as the current presentation entry: the new link takes its name and place (the
  // register takes it), the old one is deleted; answers true. Else false, and the caller keeps
  // the new link.
  bool ReplaceCurrentPresentationLink(std::unique_ptr<VHyperlink>& link);
  std::string GetCurrentPresentationName() const;
  // Deletes the presentation's entries among the objects and marks the report modified when any
  // went; the current entry stays on its link, or goes when its link did.
  void DeleteFromPresentation(const std::vector<const VHyperBase*>& objects);
  // Moves the presentation's entry at the index to just before the entry at the other index
  // and marks the report modified; the current entry stays on its link. False (nothing moved)
  // for an index outside the list or the same entry.
  bool MovePresentationEntry(int32_t from, int32_t before);
  // -1 when there is no current entry.
  int32_t GetCurrentPresentationIndex() const { return current_entry_; }
  void SetCurrentPresentationIndex(int32_t index) { current_entry_ = index; }

  // --- look-ups
  // The first object with the id in the text list, then in the presentation list.
  VHyperBase* FindById(uint32_t id) const;
  // The first object with the id in the text list only.
  VHyperBase* FindInTextById(uint32_t id) const;
  std::string DescribeById(uint32_t id) const;
  void CollectReferencedNames(std::vector<std::string>& names, std::string_view suffix) const;
  void CollectKinds(std::map<uint32_t, int32_t>& kinds) const;
  void CollectTextFieldTexts(std::map<uint32_t, std::string>& texts, bool with_markers) const;
  void ApplyTextRanges(const std::map<uint32_t, TextRange>& ranges);
  // Asks about each text-list object whose id the text does not mark; Yes deletes it.
  void RemoveUnmapped(const std::map<uint32_t, TextRange>& found_in_text);
  void PrepareExportById(uint32_t id);
  void ApplyGraphSizeToAll(const VHyperBase& link);
  void ApplyWorkspaceSizeToAll(const VHyperBase& link);
  void ApplyMovieSizeToAll(const VHyperBase& link);

  // --- following and the history
  // Follows the first link of the text list with the id, with history.
  void FollowById(uint32_t id);
  // Follows a link: a presentation link without history, making it the current entry and
  // switching presentation mode on (the preferences learn it while the report is in front).
  void Follow(VHyperlink* link);
  // A link followed with history goes to the end of the history.
  void PushHistory(VHyperlink* link);
  bool CanGoBack() const;
  bool CanGoForward() const;
  // Go Back keeps the layout it leaves with the history entry it goes back over; Go Forward to
  // that entry shows the layout as the person left it (their changes made after the jump among
  // it), where following the link again would show the link's own snapshot. A new follow, or
  // the link leaving the history, lets the kept layout go.
  void OnGoBack();
  void OnGoForward();
  // "Presentation...": the presentation dialog reorders and deletes the presentation's links and
  // may start it from its current entry.
  void OnPresentation();
  // "Presentation Mode": switches the mode and tells the preferences, which follow the report in
  // front (the active report frame's tracker sets them as the front report changes).
  void TogglePresentationMode();
  const std::vector<VHyperlink*>& GetHistory() const { return history_; }
  // -1 when none (after the last entry).
  int32_t GetHistoryPosition() const { return history_position_; }

  // --- state
  bool IsPresentationMode() const { return presentation_mode_; }
  void SetPresentationMode(bool on) { presentation_mode_ = on; }
  bool IsPresentationEntryShown() const { return presentation_entry_shown_; }
  void SetPresentationEntryShown(bool shown) { presentation_entry_shown_ = shown; }
  uint32_t GetHighestId() const { return highest_id_; }
  const std::vector<std::unique_ptr<VHyperBase>>& GetTextList() const { return text_list_; }
  const std::vector<std::unique_ptr<VHyperBase>>& GetPresentationList() const {
    return presentation_list_;
  }
  IReportDocument* GetDocument() const { return document_; }

 private:
  void MarkModified();
  void RefreshDataBarList();
  void MakeReportFolderCurrent();
  void FollowPresentationEntry();
  // The layout Go Back left at the link, taken out of the register (null when none).
  std::unique_ptr<VHyperlinkPanedWnd> TakeLeftLayout(const VHyperBase* link);

  IReportDocument* document_;
  std::vector<VHyperlink*> history_;
  std::vector<std::unique_ptr<VHyperBase>> text_list_;
  std::vector<std::unique_ptr<VHyperBase>> presentation_list_;
  int32_t history_position_ = -1;
  // The layouts Go Back left, by the history entry it went back over.
  std::map<const VHyperBase*, std::unique_ptr<VHyperlinkPanedWnd>> left_layouts_;
  int32_t current_entry_ = -1;
  uint32_t highest_id_ = 0;
  bool presentation_mode_ = false;
  bool presentation_entry_shown_ = false;
  // Set while the register empties its lists, so that objects being deleted find nothing.
  bool clearing_ = false;
};
