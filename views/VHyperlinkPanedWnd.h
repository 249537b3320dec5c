#pragma once
// A global hyperlink: a snapshot of the whole pane layout of a report's frame and of the
// report's time state. The report's own layout is stored as one of these.
//
// Body ("HYPPAN", version 2): version u8, the common link record, the snapshot (i32 length and
// the bytes), the refresh flag (bool, version 2 and up).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "views/VHyperlink.h"

class VHyperlinkPanedWnd : public VHyperlink {
 public:
  static constexpr uint8_t kBodyVersion = 2;
  static constexpr const char *kTag = "HYPPAN";

  // An empty, valid link, as the reader makes it.
  VHyperlinkPanedWnd();
  ~VHyperlinkPanedWnd() override;

  int32_t GetKind() const override { return kKindPanedWnd; }
  std::string GetTag() const override { return kTag; }
  void Load(VObjectStreamer &stream) override;
  void Save(VObjectStreamer &stream) override;
  void SetRefreshFlag() override { refresh_ = true; }
  void ClearRefreshFlag() override { refresh_ = false; }
  bool CanUpdate() override { return true; }
  void GoBack() override {}
  void Follow(bool) override {}
  void GoBackAndDelete() override {}

  bool GetRefreshFlag() const { return refresh_; }
  // The layout a follow with history replaced; null when none.
  VHyperlinkPanedWnd *GetBackLink() const { return back_link_.get(); }

 private:
  std::unique_ptr<VHyperlinkPanedWnd> back_link_;
  bool refresh_ = false;
};
