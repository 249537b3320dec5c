#pragma once
// The report document: one report folder (a layout file ".vrf" and a data file ".dat" named
// after the folder) with its data tree. It is the data source of its report's data and the
// document the object stream reads and writes for. It owns the report's playback clock, its
// undo stack and the report-wide export settings.
//
// A report folder N holds N.vrf (the layout: the layout snapshot, the report's time state, the
// application's data record, the hyperlink register and the time bar's state) and N.dat (the data
// tree). A save writes tmp.vrf and tmp.dat first and moves each over the real file only when it was
// written whole, so a failed save keeps the old report.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "foundation/IStreamDocument.h"
#include "platform/fw/Document.h"

class IHyperlinkTextTarget;
class VHyperlinkPanedWnd;
class VHyperlinkRegister;
class VOperationStack;
class VPanedWndFrame;
class VReportVisualClock;
class VValdrinTimeManager;

class VValdrinViewerDoc : public plat::fw::Document, public VDataSource, public IStreamDocument {
  FW_DECLARE_CLASS()

 public:
  // The program's build number, written at the head of every stream.
  static constexpr uint16_t kAppBuildNumber = 65151;

  VValdrinViewerDoc();
  ~VValdrinViewerDoc() override;

  // The data-management node the report was made for (0: none); the tracker hands it over when
  // the report's frame first becomes active.
  int32_t GetTessarkNodeId() const { return tessark_node_id_; }
  void SetTessarkNodeId(int32_t node) { tessark_node_id_ = node; }

  // One tick of the main frame's 20 ms playback timer: the report's clock advances while it
  // plays.
  virtual void OnPlaybackTimer();
  // The report's undo stack.
  virtual VOperationStack *GetOperationStack() const { return operation_stack_.get(); }
  // The report's hyperlinks and text fields; null only while the report is destroyed.
  VHyperlinkRegister *GetHyperlinkRegister() const { return hyperlinks_.get(); }
  // The text view that takes new links and text fields; null when the report shows none.
  IHyperlinkTextTarget *GetHyperlinkTextTarget() const { return text_target_; }
  void SetHyperlinkTextTarget(IHyperlinkTextTarget *target) { text_target_ = target; }
  // The folder of a linked report's stored path: one starting with "\.." is beside the report
  // folder's parent, another starting with "\" inside the report folder, any other is taken as
  // it is; a path to a ".vrf", ".dat" or ".vd" file stands for its folder.
  std::string ResolveLinkedReportPath(const std::string &stored) const;
  // Opens the report of a stored path through the application.
  void OpenLinkedReport(const std::string &stored);
  // The register's presentation mode (false without a register).
  bool IsPresentationMode() const;
  // The report's playback clock.
  VValdrinTimeManager *GetTimeManager() const { return clock_.get(); }
  // The same clock as the drawing layer follows it.
  VReportVisualClock *GetVisualClock() const { return visual_clock_.get(); }

  // --- the report folder
  // Normalises the path to a report folder and adopts it: registers it as open (unless
  // skip_registration), creates it when not opening (asking before a folder that already holds
  // a report is overwritten), and when opening requires its layout and data files. False, after
  // telling the user why, when the folder cannot be adopted.
  virtual bool SetReportFolder(std::string path, bool opening, bool skip_registration);
  const std::string &GetReportFolder() const { return path_name(); }
  const std::string &GetReportName() const { return report_name_; }
  const std::string &GetPreviousFolder() const { return previous_folder_; }
  // "<folder>/<report name><extension>"; the layout file with ".vrf", the data file with ".dat".
  std::string GetReportFilePath(const std::string &extension) const;
  // "<folder>/tmp<extension>": where a save writes before it replaces the real file.
  std::string GetTemporaryFilePath(const std::string &extension) const;
  // Every file that belongs with the report, rebuilt by each save.
  const std::vector<std::string> &GetReportFileList() const { return report_files_; }

  // Opens the report folder at the path: adopts the folder, makes the report's frame the active
  // one, then reads the data file and the layout file. A damaged file is reported with its
  // message and the report stays unopened.
  virtual bool OnOpenDocument(const std::string &path);
  // Saves the report into the folder at the path (the current folder when empty). False when
  // the save failed, with the reason shown: the old files stay as they were, no temporary file
  // is left and the report stays modified.
  bool OnSaveDocument(const std::string &path);
  // Unregisters the folder, has every frame forget this report, then closes it.
  void OnCloseDocument();
  // The frame of the first view; the clock hears when views went away.
  void OnChangedViewList();
  VPanedWndFrame *GetFrame() const { return frame_; }

  // The free bytes on the disk of a folder; the test seam for a full disk. Null restores the
  // real query.
  using FreeSpaceQuery = std::function<std::optional<uint64_t>(const std::string &folder)>;
  static void SetFreeSpaceQueryForTest(FreeSpaceQuery query);

  // --- the report's export settings
  bool IsExportedMode() const { return exported_mode_; }
  void SetExportedMode(bool exported) { exported_mode_ = exported; }
  const std::string &GetLastMessages() const { return last_messages_; }
  // The warnings the object stream collected while a hyperlink last rebuilt its views.
  void SetLastMessages(std::string text) { last_messages_ = std::move(text); }

  // --- the report as the object stream sees it
  void UpdateAllViewsAndTimeBar() override;
  std::vector<IStreamView *> GetViews() override;
  IStreamView *CreateView(const std::string &runtime_class) override;
  void DestroyView(IStreamView *view) override;

  // A report looks up nothing outside its own tree.
  VDataBarElement *FindElsewhere(const std::string &path) override;

  bool on_open_document(const std::string &path) override { return OnOpenDocument(path); }
  bool on_save_document(const std::string &path) override { return OnSaveDocument(path); }
  void on_close_document() override { OnCloseDocument(); }
  bool can_close_frame(plat::fw::FrameWnd *frame) override;
  // The document's path is always its report folder, whichever file of it was opened, and
  // the title shows the whole folder.
  void set_path_name(std::string_view path, bool add_to_recent = true) override;

 protected:
  // The entry of the list of open reports that this report holds while it is open.
  virtual std::string GetOpenReportKey() const { return path_name(); }
  // Adopts the folder and the common base name of the report's files.
  void SetReportLocation(const std::string &folder, const std::string &name);
  // The layout records: the layout snapshot, time state, application data record, hyperlink
  // register, time bar state. A layout file written before layouts and links were stored holds
  // neither the snapshot nor the register. The snapshot read waits for ApplyLayoutSnapshot.
  void ReadLayoutRecords(VObjectStreamer &stream);
  // Rebuilds the frame's panes from the layout snapshot last read, once the files are closed.
  void ApplyLayoutSnapshot();
  // The layout snapshot last read and not yet applied; null when none.
  VHyperlinkPanedWnd *GetLayoutSnapshot() const { return layout_snapshot_.get(); }
  // Rebuilds the data bar's tree and list page for this report while a main frame exists.
  void RefreshDataBar();

  // A report is a folder: a path that is no folder opens nothing.
  bool read(const std::string &path) override;

 private:
  bool ReadReportFiles(const std::string &layout_path, const std::string &data_path);
  void WriteLayoutRecords(VObjectStreamer &stream);
  // Whether an old report file may be replaced; a read-only one is refused with its message.
  bool CanReplaceReportFile(const std::string &target, uint32_t read_only_message);
  bool ReplaceReportFile(const std::string &temporary, const std::string &target);

  std::string last_messages_;
  std::unique_ptr<VOperationStack> operation_stack_;
  std::unique_ptr<VValdrinTimeManager> clock_;
  std::unique_ptr<VHyperlinkRegister> hyperlinks_;
  std::unique_ptr<VHyperlinkPanedWnd> layout_snapshot_;
  std::unique_ptr<VReportVisualClock> visual_clock_;
  VPanedWndFrame *frame_ = nullptr;
  IHyperlinkTextTarget *text_target_ = nullptr;
  std::string report_folder_;
  std::string report_name_;
  std::string previous_folder_;
  int32_t view_count_ = 0;
  std::string word_template_;
  std::string header_text_;
  std::string footer_text_;
  std::string text_output_keyword_;
  std::string naming_rule_;
  std::string naming_part1_;
  std::string naming_part2_;
  bool scale_bitmaps_ = true;
  int32_t thumbnail_width_ = -1;
  int32_t thumbnail_height_ = -1;
  int32_t graph_width_ = -1;
  int32_t graph_height_ = -1;
  int32_t workspace_width_ = -1;
  int32_t workspace_height_ = -1;
  int32_t movie_width_ = -1;
  int32_t movie_height_ = -1;
  bool reserved_flag_ = true;
  uint32_t thumbnail_scale_ = 100;
  uint32_t graph_scale_ = 100;
  uint32_t workspace_scale_ = 100;
  uint32_t movie_scale_ = 100;
  bool text_caret_shown_ = true;
  bool exported_mode_ = false;
  int32_t tessark_node_id_ = 0;
  std::vector<std::string> report_files_;
};
