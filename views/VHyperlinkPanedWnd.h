#pragma once
// A global hyperlink: a snapshot of the whole pane layout of a report's frame and of the
// report's time state. The report's own layout is stored as one of these, and following a link
// with history keeps the layout it replaces as one (a back snapshot).
//
// Body ("HYPPAN", version 2): version u8, the common link record, the snapshot (i32 length and
// the bytes), the refresh flag (bool, version 2 and up). A link read with the refresh flag takes
// its snapshot again in the current format the first time it is followed.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "views/VHyperlink.h"

class VHyperlinkPanedWnd : public VHyperlink {
 public:
  static constexpr uint8_t kBodyVersion = 2;
  static constexpr const char* kTag = "HYPPAN";

  // An empty, valid link, as the reader makes it.
  VHyperlinkPanedWnd();
  // Takes the snapshot of the report's pane layout. With check_name the link is then named (an
  // empty name) and stays invalid when naming fails. With active_trial the references are
  // written relative to the trial active when the link is followed, unless they name two
  // trials; a back snapshot is written with the writer's flag word set.
  VHyperlinkPanedWnd(IReportDocument* document, bool check_name, bool active_trial,
                     bool back_snapshot);
  ~VHyperlinkPanedWnd() override;

  int32_t GetKind() const override { return kKindPanedWnd; }
  std::string GetTag() const override { return kTag; }
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void SetRefreshFlag() override { refresh_ = true; }
  void ClearRefreshFlag() override { refresh_ = false; }
  bool CanUpdate() override { return true; }
  // Asks before replacing when confirm is set; only Yes goes on.
  void UpdateSnapshot(bool confirm) override;
  void GoBack() override;
  // Rebuilds the layout in the report frame's pane window; false, reading nothing, when the
  // frame has none.
  bool Follow(bool with_history) override;
  void GoBackAndDelete() override;
  bool HasBackLink() const override { return back_link_ != nullptr; }
  void KeepBackLink() override;
  // Every view of the snapshot's layout, read without a window, puts its picture on the report's
  // export list.
  void PrepareExport() override;
  // The trials and data objects the snapshot's views refer to.
  void ReadLinkInfo() override;

  bool GetRefreshFlag() const { return refresh_; }
  bool IsBackSnapshot() const { return back_snapshot_; }
  // The layout a follow with history replaced; null when none.
  VHyperlinkPanedWnd* GetBackLink() const { return back_link_.get(); }

 private:
  void TakeLayoutSnapshot(bool active_trial);

  std::unique_ptr<VHyperlinkPanedWnd> back_link_;
  bool refresh_ = false;
  bool back_snapshot_ = false;
};
