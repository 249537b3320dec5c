#pragma once
// A single-pane hyperlink: a snapshot of one view with the data it shows and of the report's
// time state; with a report path it opens that report instead of rebuilding a view.
//
// Body ("HYPGRA", version 2): version u8, the common link record, the snapshot (i32 length and
// the bytes), the report path (string, version 2 and up).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "views/VHyperlink.h"

class IStreamView;
class VHyperlinkPanedWnd;

class VHyperlinkSinglePane : public VHyperlink {
 public:
  static constexpr uint8_t kBodyVersion = 2;
  static constexpr const char* kTag = "HYPGRA";

  // An empty, valid link, as the reader makes it.
  VHyperlinkSinglePane();
  // Takes the snapshot of the view. With a document and check_name the link is then named and
  // stays invalid when naming fails. With active_trial the view's data references are written
  // relative to the trial active when the link is followed, unless they name two trials.
  VHyperlinkSinglePane(IReportDocument* document, IStreamView* view, bool check_name,
                       const std::string& name, bool active_trial);
  ~VHyperlinkSinglePane() override;

  int32_t GetKind() const override { return kKindSinglePane; }
  std::string GetTag() const override { return kTag; }
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  // With a report path: opens that report. Otherwise rebuilds the view (an open view of the
  // same title is reused) and the time state; with history the layout it replaces is kept.
  bool Follow(bool with_history) override;
  void GoBack() override;
  void GoBackAndDelete() override;
  bool HasBackLink() const override { return back_link_ != nullptr; }
  void KeepBackLink() override;
  // Whether the report has an open view of the snapshot's class.
  bool CanUpdate() override;
  void UpdateSnapshot(bool confirm) override;
  // The snapshot's view, read without a window, puts its picture on the report's export list.
  void PrepareExport() override;
  // The trials and data objects the snapshot's view refers to.
  void ReadLinkInfo() override;

  const std::string& GetReportPath() const { return report_path_; }
  void SetReportPath(std::string path) { report_path_ = std::move(path); }
  // The layout a follow with history replaced; null when none.
  VHyperlinkPanedWnd* GetBackLink() const { return back_link_.get(); }
  // The view the snapshot's class names: the report's first view of that class; null when none.
  IStreamView* FindViewOfSnapshotClass() const;

 private:
  void TakeViewSnapshot(IStreamView& view, bool active_trial);

  std::unique_ptr<VHyperlinkPanedWnd> back_link_;
  std::string report_path_;
};
