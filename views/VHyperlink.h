#pragma once
// A hyperlink: a snapshot of one view with the data it shows (VHyperlinkSinglePane) or of the
// whole pane layout (VHyperlinkPanedWnd), each followed by the report's time state, which
// following the link rebuilds. The snapshot is a complete object-stream image in memory.
//
// A link is made valid and unanchored. A failed naming leaves it invalid, and its creator
// deletes it; anchoring in the report's text happens once. A successful naming hands the link
// to the report's register, which owns it from then on (Adopted tells a creator so).
//
// The common link record (version 10), written by every link before its own part:
//   version u8, id u32, description string, view-kind mask u32, anchor text string,
//   graph width u32, graph height u32, caption string, erase on export bool, page break before
//   bool, export to Word bool, size per graph bool, export location string, restore time bool,
//   workspace width u32, workspace height u32, movie width u32, movie height u32.
// Versions 1 to 10 are read. Streams written by build 151 or earlier hold neither the view-kind
// mask nor the anchor text, whatever the version.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "views/VHyperBase.h"

class IStreamView;
class VDataBarElement;
class VObjectStreamerIOStream;

class VHyperlink : public VHyperBase {
 public:
  static constexpr uint8_t kLinkRecordVersion = 10;
  // The last build whose streams lack the view-kind mask and the anchor text.
  static constexpr uint16_t kLastBuildWithoutAnchors = 151;
  // The prefix of data references in a snapshot.
  static constexpr std::string_view kReferencePrefix = "$/";
  // Stored strings this long or longer are not taken for references.
  static constexpr uint16_t kLongestScannedString = 259;

  ~VHyperlink() override;

  // --- what the link kinds answer
  // Rebuilds the snapshot's view or layout; with history the layout it replaces is kept.
  virtual bool Follow(bool with_history) = 0;
  virtual void GoBackAndDelete() = 0;
  // Whether the link keeps a layout to go back to (a follow with history keeps one until Go
  // Back takes it).
  virtual bool HasBackLink() const { return false; }
  // Keeps the layout shown now as the one to go back to, as a follow with history does.
  virtual void KeepBackLink() {}
  virtual void PrepareExport() {}
  // The data objects the snapshot refers to go into the linked-data list.
  virtual void ReadLinkInfo() {}

  // Follows a link: shows the wait cursor; without history first keeps the current layout as a
  // safety snapshot. A message text thrown by the follow is shown in a warning box, the link
  // goes back, and the safety snapshot is followed to restore what was shown. True when the
  // link's own views were shown.
  static bool ActivateHyperlink(VHyperlink* link, bool with_history);

  // Whether the report's register owns the link: a creator then lets go of it.
  bool IsAdopted() const;

  // True while the snapshot of a link the person is making is written: only then do the views
  // ask the person about what the snapshot keeps (the text pane's keyword). Layout saves, back
  // and safety snapshots ask nothing.
  static bool IsAskingSnapshot() { return asking_snapshot_; }

  // --- VHyperBase
  // Follows the link; with history, a successful follow goes to the end of the register's
  // history. Message texts thrown inside pass on.
  void Activate(bool with_history) override;
  // Whether the last Activate showed the link's views.
  bool WasFollowed() const { return followed_; }
  std::string Describe() override;
  bool CheckName(const std::string& name) override;
  void EditOptions(bool& all_graphs, bool& all_workspaces, bool& all_movies) override;
  void CollectReferencedNames(std::vector<std::string>& names, std::string_view suffix) override;
  void CollectStrings(std::vector<std::string>& strings, std::string_view prefix) override;
  VExportSize GetGraphExportSize() const override { return graph_size_; }
  void SetGraphExportSize(VExportSize size) override { graph_size_ = size; }
  VExportSize GetWorkspaceExportSize() const override { return workspace_size_; }
  void SetWorkspaceExportSize(VExportSize size) override { workspace_size_ = size; }
  VExportSize GetMovieExportSize() const override { return movie_size_; }
  void SetMovieExportSize(VExportSize size) override { movie_size_ = size; }
  bool GetSizePerGraph() const override { return size_per_graph_; }
  void SetSizePerGraph(bool flag) override { size_per_graph_ = flag; }
  std::string GetCaption() const override { return caption_; }
  std::string GetExportLocation() const override { return export_location_; }
  bool GetPageBreakBefore() const override { return page_break_before_; }
  bool GetEraseOnExport() const override { return erase_on_export_; }
  bool GetExportToWord() const override { return export_to_word_; }
  bool GetRestoreTime() const override { return restore_time_; }
  void SetRestoreTime(bool flag) override { restore_time_ = flag; }

  // ReadLinkInfo, then the data objects the snapshot refers to.
  const std::vector<VDataBarElement*>& GetLinkedData();

  // --- fields
  bool IsValid() const { return valid_; }
  void SetValid(bool valid) { valid_ = valid; }
  bool IsAnchored() const { return anchored_; }
  void SetAnchored(bool anchored) { anchored_ = anchored; }
  // The snapshot bytes; null when the link holds none.
  const std::vector<uint8_t>* GetSnapshot() const { return snapshot_.get(); }
  void SetSnapshot(std::vector<uint8_t> bytes) {
    snapshot_ = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
  }
  uint32_t GetViewKindMask() const { return view_kind_mask_; }
  // Whether the last snapshot was written relative to the active trial.
  bool IsActiveTrialSnapshot() const { return active_trial_; }
  void SetViewKindMask(uint32_t mask) { view_kind_mask_ = mask; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  void SetExportLocation(std::string location) { export_location_ = std::move(location); }
  void SetEraseOnExport(bool flag) { erase_on_export_ = flag; }
  void SetPageBreakBefore(bool flag) { page_break_before_ = flag; }
  void SetExportToWord(bool flag) { export_to_word_ = flag; }

 protected:
  VHyperlink(uint32_t format_string_id, IReportDocument* document);

  // The common link record.
  void LoadLinkRecord(VObjectStreamer& stream);
  void SaveLinkRecord(VObjectStreamer& stream);
  // The body of a leaf kind: its version (1 or 2), the common record and the snapshot; answers
  // the body's version.
  uint8_t LoadBody(VObjectStreamer& stream);
  void SaveBody(VObjectStreamer& stream, uint8_t version);

  std::vector<VDataBarElement*>& LinkedData() { return linked_data_; }

  // Takes a new snapshot of the content and the report's time state: counts its bytes, then
  // writes it into memory and takes the writer's description and view-kind mask. A link whose
  // memory cannot be had keeps no snapshot; false then. With back_snapshot the writer's flag
  // word marks the image as a layout to go back to.
  // With active_trial the references are written relative to the trial active when the link is
  // followed, unless the content refers to two trials or more.
  using ContentWriter = std::function<void(VObjectStreamer&)>;
  bool TakeSnapshot(const ContentWriter& write_content, bool active_trial = false,
                    bool back_snapshot = false);
  // Whether the content's data references name at most one trial.
  bool RefersToOneTrial(const ContentWriter& write_content);
  // Marks the snapshots written while it lives as those of a link the person makes.
  class AskingSnapshotScope {
   public:
    explicit AskingSnapshotScope(bool asking) : saved_(asking_snapshot_) {
      asking_snapshot_ = asking;
    }
    ~AskingSnapshotScope() { asking_snapshot_ = saved_; }
    AskingSnapshotScope(const AskingSnapshotScope&) = delete;
    AskingSnapshotScope& operator=(const AskingSnapshotScope&) = delete;

   private:
    bool saved_;
  };
  // Reads the snapshot with a file stream of the options: the content, then the time state
  // (restored with the restore-time flag, else a time change is announced); the reader's
  // messages go into the report's last messages and its view-kind mask into the link. Message
  // texts thrown while reading pass on. False without a snapshot or a report.
  // The reader answers whether the content was taken, and may name the view the time state is
  // read for (the link itself otherwise).
  using ContentReader = std::function<bool(VObjectStreamer&, const void*& time_owner)>;
  // The read flags go to the reader (a global link read again in the current format).
  bool ReadSnapshot(int32_t options, const ContentReader& read_content, int32_t read_flags = 0);
  // Reads the snapshot's views into view objects without windows and hands them to the action,
  // then destroys them; the time state follows as in a follow. False without a snapshot.
  using ViewAction = std::function<void(std::vector<IStreamView*>& views)>;
  bool ReadSnapshotViews(const ContentReader& read_content, const ViewAction& act);

 private:
  std::unique_ptr<std::vector<uint8_t>> snapshot_;
  bool valid_ = true;
  bool followed_ = false;
  bool anchored_ = false;
  bool erase_on_export_ = false;
  bool page_break_before_ = false;
  bool export_to_word_ = true;
  bool size_per_graph_ = false;
  bool restore_time_ = true;
  VExportSize graph_size_;
  VExportSize workspace_size_;
  VExportSize movie_size_;
  uint32_t view_kind_mask_ = 0;
  bool active_trial_ = false;
  std::string caption_;
  std::string export_location_;
  std::vector<VDataBarElement*> linked_data_;
  static inline bool asking_snapshot_ = false;
};
